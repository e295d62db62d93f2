// Mvvm::Qml::DialogBackend and its default, the Qt system dialogs.
#include "Mvvm/Qml/DialogBackend.h"

#include <QFileDialog>
#include <QMessageBox>

namespace Mvvm::Qml {
namespace {

// Each call forwards to a static QFileDialog helper with no parent widget; a cancelled dialog
// returns an empty string or list.
class QtDialogs : public DialogBackend {
public:
    QString openFileName(const QString& caption, const QString& startPath, const QString& filters) override
    {
        return QFileDialog::getOpenFileName(nullptr, caption, startPath, filters);
    }

    QStringList openFileNames(const QString& caption, const QString& startPath, const QString& filters) override
    {
        return QFileDialog::getOpenFileNames(nullptr, caption, startPath, filters);
    }

    QString saveFileName(const QString& caption, const QString& startPath, const QString& filters) override
    {
        return QFileDialog::getSaveFileName(nullptr, caption, startPath, filters);
    }

    QString existingDirectory(const QString& caption, const QString& directory) override
    {
        // ShowDirsOnly hides files, so only folders can be chosen.
        return QFileDialog::getExistingDirectory(nullptr, caption, directory, QFileDialog::ShowDirsOnly);
    }

    // The box runs modally; the caller reads the result from the box it passed in.
    void runMessageBox(QMessageBox& box) override { box.exec(); }
};

} // namespace

DialogBackend::~DialogBackend() = default;

// Every call returns a new instance that the caller owns.
std::unique_ptr<DialogBackend> DialogBackend::makeDefault()
{
    return std::make_unique<QtDialogs>();
}

} // namespace Mvvm::Qml
