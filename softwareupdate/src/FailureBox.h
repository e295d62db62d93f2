#pragma once
// SoftwareUpdate::FailureBox: the message box both update controllers show
// when an update failed. It offers only what is configured: the advice names
// the support address when there is one, and "View Site" opens the maker's
// site only when there is one.
#include <QString>

namespace SoftwareUpdate::FailureBox {

// The box's texts, translated in the caller's context.
struct Texts {
    QString title;                 // "Can't automatically update application!"
    QString adviceWithSupport;     // with %1 for the support address
    QString adviceWithoutSupport;  // the same advice without the support address
    QString viewSite;              // the action button
};

// Shows the box modally: the advice, a blank line and `details`
// ("error 5, ..."); "View Site" opens `siteUrl`.
void show(const Texts& texts, const QString& details, const QString& siteUrl, const QString& supportMail);

} // namespace SoftwareUpdate::FailureBox
