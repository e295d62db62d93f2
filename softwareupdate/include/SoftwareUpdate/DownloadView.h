#pragma once
// SoftwareUpdate::DownloadView: the progress dialog of a check, a download,
// an extraction or an installation. It shows the state its owner sets and
// reports the buttons; Escape asks for a cancel but never closes it (closing
// is the owner's).
#include <QDialog>

#include <memory>

class Ui_DownloadView;

namespace SoftwareUpdate {

class DownloadView : public QDialog {
    Q_OBJECT
public:
    explicit DownloadView(bool cancelAllowed, QWidget* parent = nullptr);
    ~DownloadView() override;

    void processCheckStarted();
    void processDownloadProgress(qint64 received, qint64 total);
    void processDownloadCompleted();
    void processExtractProgress(int completeness);
    void processExtractCompleted();
    void processInstallStarted();

signals:
    void installSelected();
    void cancelSelected();

public slots:
    void reject() override;

protected slots:
    void buttonClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Buttons { Cancel, Action, None };
    void setState(const QString& title, int progress, Buttons shown);

    const std::unique_ptr<Ui_DownloadView> ui_;
    const bool cancelAllowed_;
    bool buttonClicked_ = false;
};

} // namespace SoftwareUpdate
