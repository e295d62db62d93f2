// Mvvm::Qml::Dialog: the system file, folder and message dialogs, which
// remember the folder of the last choice.
#include "Mvvm/Qml/Dialog.h"

#include "Mvvm/Qml/DialogBackend.h"

#include "Base/Graphics.h"
#include "Gui/Window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace Mvvm::Qml {
namespace {

// The window that had the focus before a system dialog took it; it gets the
// focus back afterwards if it still exists.
class FocusReturn {
public:
    FocusReturn() : window_(QGuiApplication::focusWindow()) {}
    ~FocusReturn()
    {
        if (window_)
            window_->requestActivate();
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWindow> window_;
};

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QCoreApplication::applicationName() : caption;
}

// The real path of the folder holding `file` ("" when there is none).
QString canonicalFolderOf(const QString& file)
{
    return file.isEmpty() ? QString() : QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
}

// A macOS-style picture for boxes with an icon, when the product ships one.
constexpr char kMessageBoxIcon[] = ":/image/osx-messagebox-icon.png";

} // namespace

QStringList Dialog::showOpenDialog(bool singleSelect, const QString& filters, const QString& directory,
                                   const QString& caption)
{
    loadSettings();
    const FocusReturn focus;
    const QString startPath = (directory.isEmpty() ? openDialogDirectory_ : directory) + QStringLiteral("/*");
    DialogBackend& dialogs = DialogBackend::current();
    QStringList files;
    if (singleSelect) {
        const QString file = dialogs.openFileName(captionOr(caption), startPath, filters);
        if (!file.isEmpty())
            files << file;
    } else {
        files = dialogs.openFileNames(captionOr(caption), startPath, filters);
    }
    const QString folder = canonicalFolderOf(files.value(0));
    if (!folder.isEmpty())
        openDialogDirectory_ = folder;
    return files;
}

QString Dialog::showSaveDialog(const QString& filters, const QString& directory, const QString& caption,
                               const QString& fileName)
{
    loadSettings();
    const FocusReturn focus;
    const QString startPath = (directory.isEmpty() ? saveDialogDirectory_ : directory) + QDir::separator() + fileName;
    const QString file = DialogBackend::current().saveFileName(captionOr(caption), startPath, filters);
    // The chosen file need not exist yet; its folder does.
    const QString folder = canonicalFolderOf(file);
    if (!folder.isEmpty())
        saveDialogDirectory_ = folder;
    return file;
}

QString Dialog::showDirectoryDialog(const QString& directory, const QString& caption)
{
    loadSettings();
    const FocusReturn focus;
    const QString chosen = DialogBackend::current().existingDirectory(
        captionOr(caption), directory.isEmpty() ? dirDialogDirectory_ : directory);
    const QString folder = chosen.isEmpty() ? QString() : QDir(chosen).canonicalPath();
    if (!folder.isEmpty())
        dirDialogDirectory_ = folder;
    return chosen;
}

int Dialog::showMessageDialog(const QString& text, int icon, const QString& caption, const QVariantList& buttons,
                              int defaultIndex, int escapeIndex, const QString& informativeText,
                              const QString& detailedText, QObject* extra)
{
    const FocusReturn focus;
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), captionOr(caption), text, QMessageBox::NoButton, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setInformativeText(informativeText);
    box.setDetailedText(detailedText);

    if (extra) {
        const QVariant pixmap = extra->property("iconPixmap");
        const QVariant source = extra->property("iconSource");
        if (pixmap.isValid())
            box.setIconPixmap(pixmap.value<QPixmap>());
        else if (source.isValid())
            box.setIconPixmap(QPixmap(source.toString()));
    } else if (icon != NoIcon && QFile::exists(QString::fromLatin1(kMessageBoxIcon))) {
        box.setIconPixmap(Base::Graphics::deviceDependentPixmap(QString::fromLatin1(kMessageBoxIcon)));
    }

    QList<QAbstractButton*> added;
    for (const QVariant& entry : buttons) {
        const QVariantMap button = entry.toMap();
        added << box.addButton(button.value(QStringLiteral("text")).toString(),
                               static_cast<QMessageBox::ButtonRole>(button.value(QStringLiteral("role")).toInt()));
    }
    if (defaultIndex >= 0 && defaultIndex < added.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(added.at(defaultIndex)));
    if (escapeIndex >= 0 && escapeIndex < added.size())
        box.setEscapeButton(added.at(escapeIndex));

    // Only a click (Escape clicks the escape button) counts; the box closed
    // any other way answers -1, even when it has an escape button.
    int clicked = -1;
    connect(&box, &QMessageBox::buttonClicked, &box,
            [&](QAbstractButton* button) { clicked = added.indexOf(button); });

    Gui::Window::centerInActiveWindow(&box, true);
    DialogBackend::current().runMessageBox(box);
    return clicked;
}

} // namespace Mvvm::Qml
