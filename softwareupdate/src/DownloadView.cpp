// SoftwareUpdate::DownloadView: the states of the progress dialog.
#include "SoftwareUpdate/DownloadView.h"

#include "DialogPicture.h"
#include "ui_DownloadView.h"

#include "Base/Transform.h"

namespace SoftwareUpdate {
namespace {

// Width in pixels; setFixedWidth keeps the dialog this wide whatever title or byte counter a state
// shows.
constexpr int kFixedWidth = 420;

} // namespace

// The window flags give a title bar without the usual close controls; cancelAllowed decides
// whether any state may show Cancel at all.
DownloadView::DownloadView(bool cancelAllowed, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      ui_(std::make_unique<Ui_DownloadView>()),
      cancelAllowed_(cancelAllowed)
{
    ui_->setupUi(this);
    QFont bold = ui_->titleLabel->font();
    bold.setWeight(QFont::Bold);
    ui_->titleLabel->setFont(bold);
    ui_->progressLabel->hide();
    DialogPicture::apply(ui_->logoLabel);
    setFixedWidth(kFixedWidth);
    // Both buttons go to one slot, which tells them apart through sender().
    connect(ui_->cancelButton, &QPushButton::clicked, this, &DownloadView::buttonClicked);
    connect(ui_->actionButton, &QPushButton::clicked, this, &DownloadView::buttonClicked);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

DownloadView::~DownloadView() = default;

// Each state sets title, bar and buttons together and hides the byte counter; at most one button
// shows, and Cancel only when the view was built with cancelAllowed.
void DownloadView::setState(const QString& title, int progress, Buttons shown)
{
    ui_->titleLabel->setText(title);
    ui_->progressBar->setValue(progress);
    ui_->progressLabel->hide();
    ui_->cancelButton->setVisible(shown == Buttons::Cancel && cancelAllowed_);
    ui_->actionButton->setVisible(shown == Buttons::Action);
}

void DownloadView::processCheckStarted()
{
    setState(tr("Checking for update..."), 100, Buttons::Cancel);
}

void DownloadView::processDownloadProgress(qint64 received, qint64 total)
{
    // The percent is received*100/total, e.g. 30 of 120 bytes gives 25. A zero or unknown total
    // shows 0 with no byte counter, which also avoids dividing by zero.
    setState(tr("Downloading update..."), total < 1 ? 0 : int(received * 100 / total), Buttons::Cancel);
    if (total < 1)
        return;
    const QString megabytes = QStringLiteral("M");
    ui_->progressLabel->setText(tr("%1 of %2", "Download progress")
                                    .arg(Base::Transform::storageSizeToString(qulonglong(received), megabytes),
                                         Base::Transform::storageSizeToString(qulonglong(total), megabytes)));
    ui_->progressLabel->show();
}

void DownloadView::processDownloadCompleted() {}

void DownloadView::processExtractProgress(int completeness)
{
    setState(tr("Extracting..."), completeness, Buttons::Cancel);
}

void DownloadView::processExtractCompleted()
{
    setState(tr("Ready to Install"), 100, Buttons::Action);
}

void DownloadView::processInstallStarted()
{
    setState(tr("Installing..."), 100, Buttons::Cancel);
    // Cancel, when shown, is disabled, so a started install cannot be cancelled from this view.
    ui_->cancelButton->setEnabled(false);
}

void DownloadView::buttonClicked()
{
    // Marks the answer so a later reject() during this showing emits no second cancelSelected.
    buttonClicked_ = true;
    if (sender() == ui_->actionButton)
        emit installSelected();
    else
        emit cancelSelected();
}

// Escape and window closing arrive here. It only emits cancelSelected, at most once per showing
// and never after a button. It does not call QDialog::reject, so the dialog stays open until its
// owner closes it.
void DownloadView::reject()
{
    if (!buttonClicked_)
        emit cancelSelected();
}

void DownloadView::showEvent(QShowEvent* /*event*/)
{
    // Each showing starts with no button answered.
    buttonClicked_ = false;
}

} // namespace SoftwareUpdate
