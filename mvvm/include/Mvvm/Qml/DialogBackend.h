#pragma once
// Mvvm::Qml::DialogBackend: the system dialogs behind the window host's
// showOpenDialog, showSaveDialog, showDirectoryDialog and showMessageDialog.
// The default asks QFileDialog's static dialogs (no parent) and runs the
// message box; tests install a stand-in that answers for the user.
#include "Base/Linux/Backend.h"

#include <QString>
#include <QStringList>

#include <memory>

class QMessageBox;

namespace Mvvm::Qml {

class DialogBackend : public Base::Linux::Backend<DialogBackend> {
public:
    virtual ~DialogBackend();
    static std::unique_ptr<DialogBackend> makeDefault();

    // Each returns "" (or an empty list) when the user cancelled.
    virtual QString openFileName(const QString& caption, const QString& startPath, const QString& filters) = 0;
    virtual QStringList openFileNames(const QString& caption, const QString& startPath, const QString& filters) = 0;
    virtual QString saveFileName(const QString& caption, const QString& startPath, const QString& filters) = 0;
    // Only folders are shown.
    virtual QString existingDirectory(const QString& caption, const QString& directory) = 0;
    // Runs the prepared box until it closes.
    virtual void runMessageBox(QMessageBox& box) = 0;
};

} // namespace Mvvm::Qml
