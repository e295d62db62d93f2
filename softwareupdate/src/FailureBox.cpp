// SoftwareUpdate::FailureBox: advice, details and the site button.
#include "FailureBox.h"

#include "SoftwareUpdate/OvMessageBox.h"

#include "BrowserLinks.h"

namespace SoftwareUpdate::FailureBox {
namespace {

// Names the support address when BrowserLinks gives a non-blank one. Without one, the plain advice
// is used only when there is a site to visit. With neither, the text is the details alone.
QString informativeText(const Texts& texts, const QString& details, const QString& siteUrl,
                        const QString& supportMail)
{
    const QString support = BrowserLinks::supportAddressText(supportMail).trimmed();
    QString advice;
    if (!support.isEmpty())
        advice = texts.adviceWithSupport.arg(support);
    else if (!siteUrl.trimmed().isEmpty())
        advice = texts.adviceWithoutSupport;
    return advice.isEmpty() ? details : advice + QStringLiteral("\n\n") + details;
}

} // namespace

void show(const Texts& texts, const QString& details, const QString& siteUrl, const QString& supportMail)
{
    const bool hasSite = !siteUrl.trimmed().isEmpty();
    // Without a site the action text is empty. Choice 0 opens the site only when a site exists.
    const int choice = OvMessageBox::showMessage(texts.title, informativeText(texts, details, siteUrl, supportMail),
                                                 hasSite ? texts.viewSite : QString());
    if (hasSite && choice == 0)
        BrowserLinks::open(siteUrl);
}

} // namespace SoftwareUpdate::FailureBox
