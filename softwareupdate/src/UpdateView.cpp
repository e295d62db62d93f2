// SoftwareUpdate::UpdateView: texts, fonts and release notes of the offer.
#include "SoftwareUpdate/UpdateView.h"

#include "DialogPicture.h"
#include "ui_UpdateView.h"

#include "Base/Version.h"

namespace SoftwareUpdate {
namespace {

// Below this lightness the dialog's background counts as dark.
constexpr int kDarkLightness = 100;
// This empty full-width table, 12 pixels high, serves as a vertical gap after each block of notes.
constexpr char kGapTable[] = "<table width=100% height=12><tr><td></td></tr></table>";

void scaleFont(QLabel* label, double factor, bool bold)
{
    QFont font = label->font();
    // With factor 0.9, an 11 pt font becomes int(9.9) = 9 pt, because the cast truncates. A factor
    // of exactly 1.0 leaves the size untouched.
    if (factor != 1.0)
        font.setPointSize(int(font.pointSizeF() * factor));
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
}

} // namespace

UpdateView::UpdateView(const QString& appName, const QString& appVersion, const Patch& patch, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_UpdateView>()), patch_(patch)
{
    ui_->setupUi(this);
    scaleFont(ui_->titleLabel, 1.0, true);
    scaleFont(ui_->descriptionLabel, 0.9, false);
    scaleFont(ui_->releaseNotesLabel, 0.9, true);
    DialogPicture::apply(ui_->logoLabel);
    // All three buttons share one slot, which uses sender() to tell them apart.
    for (QPushButton* button : {ui_->skipButton, ui_->laterButton, ui_->actionButton})
        connect(button, &QPushButton::clicked, this, &UpdateView::buttonClicked);

    ui_->titleLabel->setText(tr("A new version of %1 is available!").arg(appName));
    ui_->descriptionLabel->setText(
        tr("%1 %2 is now available\u2014you have %3. Would you like to download it now?")
            .arg(appName, Base::Version::minimize(patch_.version()), Base::Version::minimize(appVersion)));
    // This must come after the scaleFont calls, because the notes read the description label's
    // already scaled point size.
    ui_->releaseNotes->setHtml(releaseNotesHtml());
    ui_->releaseNotes->document()->setDocumentMargin(0);
    if (patch_.isManual())
        ui_->actionButton->setText(tr("Download Update"));

    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    adjustSize();
    // adjustSize sizes the dialog to its contents first. SetFixedSize then locks that size, so the
    // user cannot resize the dialog.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

UpdateView::~UpdateView() = default;

QCheckBox* UpdateView::autoUpdateBox() const
{
    return ui_->autoUpdateBox;
}

QSpacerItem* UpdateView::autoUpdateBoxSpacer() const
{
    return ui_->autoUpdateBoxSpacer;
}

QString UpdateView::releaseNotesHtml() const
{
    QString html;
    if (!patch_.minimumSystemVersion().isEmpty()) {
        // Lightness runs from 0 to 255. A window colour below 100 selects the dark pair of banner
        // colours.
        const bool dark = palette().color(QPalette::Window).lightness() < kDarkLightness;
        const QString block = QLatin1String(dark ? "#00040E" : "#fffbf1");
        const QString line = QLatin1String(dark ? "#000F2B" : "#fff0d4");
        html += QStringLiteral("<table width=100% style=\"background-color: %1; font-size: %2pt\"><tr>"
                               "<td style=\"padding: 7px 7px 7px 19px\">%3</td></tr></table>")
                    .arg(block)
                    .arg(ui_->descriptionLabel->font().pointSize())
                    .arg(tr("Requires macOS %1 or higher").arg(patch_.minimumSystemVersion().toHtmlEscaped()));
        html += QStringLiteral("<table width=100% height=1 style=\"background-color: %1\"><tr><td></td></tr></table>")
                    .arg(line);
        html += QLatin1String(kGapTable);
    }
    // Each description is followed by a gap table. With no requirement and no descriptions, the
    // result is an empty string.
    for (const QString& description : patch_.descriptions())
        html += description + QLatin1String(kGapTable);
    return html;
}

void UpdateView::buttonClicked()
{
    // Any sender other than the action and skip buttons is treated as "later".
    if (sender() == ui_->actionButton)
        emit installSelected(patch_.isManual(), patch_.manualUrl());
    else if (sender() == ui_->skipButton)
        emit skipSelected();
    else
        emit laterSelected();
}

} // namespace SoftwareUpdate
