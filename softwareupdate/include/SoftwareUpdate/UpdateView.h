#pragma once
// SoftwareUpdate::UpdateView: the offer of a new release: its version
// against the running one, its release notes (with the system requirement
// first) and the choices Skip, Later and Install (or Download for a release
// that is installed by hand).
#include "SoftwareUpdate/Patch.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QSpacerItem;
class Ui_UpdateView;

namespace SoftwareUpdate {

class UpdateView : public QDialog {
    Q_OBJECT
public:
    UpdateView(const QString& appName, const QString& appVersion, const Patch& patch, QWidget* parent = nullptr);
    ~UpdateView() override;

    // The owner hides the box (and shrinks the spacer above it) or binds it.
    QCheckBox* autoUpdateBox() const;
    QSpacerItem* autoUpdateBoxSpacer() const;

signals:
    void skipSelected();
    void laterSelected();
    void installSelected(bool manual, const QString& manualUrl);

protected slots:
    void buttonClicked();

private:
    QString releaseNotesHtml() const;

    const std::unique_ptr<Ui_UpdateView> ui_;
    const Patch patch_;
};

} // namespace SoftwareUpdate
