// A host program for the window tests: shows one view as the main window and
// runs the event loop, like the application's start-up chain does. The host
// is made before the organisation and application names are set, as in the
// application. Exit code: the event loop's, 3 when the view did not load.
//   mvvm_window_probe <view url>
#include "Mvvm/Qml/Dialog.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    int code = 0;
    {
        Mvvm::Qml::Dialog host;
        QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        if (host.showDialog(QString::fromLocal8Bit(argv[1]), QVariant(), Mvvm::Qml::Dialog::MainWindow) < 0)
            return 3;
        code = QApplication::exec();
    }
    // The closed main window waits for a deletion the ended loop will not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
