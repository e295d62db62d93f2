// Agreement::Manager: acceptance kept in the settings, asked for in the
// agreement dialog.
#include "Agreement/Manager.h"

#include "Agreement/AgreementView.h"
#include "Base/Log.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWindow>

namespace Agreement {

Manager::Manager(const QString& name, const QString& fileBaseName, unsigned version)
    : name_(name), fileBaseName_(fileBaseName), version_(QString::fromUcs4(&version, 1))
{
}

QString Manager::agreemeentKey() const
{
    return QStringLiteral("Agreement/%1_v%2").arg(name_, version_);
}

bool Manager::isAccepted() const
{
    return QSettings().value(agreemeentKey(), false).toBool();
}

QString Manager::agreementFile() const
{
    // The search looks in the Resources folder beside the executable's folder. The ".txt" name
    // wins over the bare one, and a missing folder or file gives an empty path.
    const QDir resources(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
    if (!resources.exists())
        return QString();
    for (const QString& name : {fileBaseName_ + QStringLiteral(".txt"), fileBaseName_}) {
        const QFileInfo file(resources.filePath(name));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}

void Manager::storeAcceptance()
{
    QSettings().setValue(agreemeentKey(), true);
    Base::Log::info(QStringLiteral("Agreement accepted"));
    emit acceptedChanged();
}

bool Manager::validate()
{
    // A stored acceptance is checked first, so once it exists the environment answer and the
    // dialog are never consulted.
    if (isAccepted())
        return true;
    const QByteArray answer = qgetenv("FRAMORY_AGREEMENT_ANSWER");
    if (answer == "accept") {
        storeAcceptance();
        return true;
    }
    // "decline" skips the dialog and returns false. Any other value, or none, goes to the file.
    if (answer != "decline") {
        const QString file = agreementFile();
        if (file.isEmpty()) {
            Base::Log::info(QStringLiteral("Agreement not found"));
            // With no agreement file the result is true but nothing is stored, so the question
            // comes up again at the next start.
            return true;
        }
        if (askUser(file)) {
            storeAcceptance();
            return true;
        }
    }
    Base::Log::info(QStringLiteral("Agreement rejected"));
    return false;
}

bool Manager::askUser(const QString& file)
{
    QWidget* const active = QApplication::activeWindow();
    AgreementView view(file, active);
    view.setWindowModality(Qt::ApplicationModal);
    // Without an active widget window, the dialog is centred on the focus window, or else the
    // modal one. For example, a window spanning x 0..999 with a dialog 399 wide gives x = 499 -
    // 199 = 300.
    if (!active) {
        // No widget window in front: centre it on the window that is.
        QWindow* window = QGuiApplication::focusWindow();
        if (!window)
            window = QGuiApplication::modalWindow();
        if (window) {
            const QRect around = window->geometry();
            const QRect own = view.geometry();
            view.move((around.left() + around.right()) / 2 - (own.right() - own.left()) / 2,
                      (around.top() + around.bottom()) / 2 - (own.bottom() - own.top()) / 2);
        }
    }
    // The loop blocks until the dialog closes; only the Accept button ends it as Accepted.
    return view.exec() == QDialog::Accepted;
}

} // namespace Agreement
