// Feedback::Communication: the prepared support mail.
#include "Feedback/Communication.h"

#include "Base/Log.h"
#include "Base/Platform.h"
#include "Feedback/Links.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace Feedback {
namespace {

// Appended to every mail body: two blank lines, then the application name, version and platform on
// one line each, so the message tells where it came from.
QString informationBlock()
{
    return QStringLiteral("\n\nApplication Name: ") + QCoreApplication::applicationName() +
           QStringLiteral("\nApplication Version: ") + QCoreApplication::applicationVersion() +
           QStringLiteral("\nOperating System: ") + Base::Platform::platform();
}

// When no mail program takes the message, the feedback page is the way left.
void openMail(const QString& subject, const QString& body)
{
    // With no installed Links provider the support address counts as empty, so nothing is opened.
    const Links* links = Links::instance();
    const QString url = links ? Communication::mailUrl(links->mailSupport(), subject, body) : QString();
    if (url.isEmpty()) {
        Base::Log::info(QStringLiteral("Communication"), QStringLiteral("no support address configured"));
        return;
    }
    // openUrl returns false when no handler takes the mailto URL. Only then is the web feedback
    // page tried, and an empty feedback address ends quietly.
    if (QDesktopServices::openUrl(QUrl(url)))
        return;
    const QString feedback = links->webFeedbackUrl();
    if (!feedback.isEmpty())
        QDesktopServices::openUrl(QUrl(feedback, QUrl::TolerantMode));
}

} // namespace

// True only with an installed provider whose support address is non-empty, the same condition
// under which openMail gets a non-empty URL.
bool Communication::hasSupportAddress()
{
    const Links* links = Links::instance();
    return links && !links->mailSupport().isEmpty();
}

// An empty mailto gives an empty string, which openMail reads as "no address". Otherwise, for
// example, subject "A&B" becomes "<address>?subject=A%26B&body=...".
QString Communication::mailUrl(const QString& mailto, const QString& subject, const QString& body)
{
    if (mailto.isEmpty())
        return QString();
    // Encoded here, so an "&" or "#" in the text cannot end the body early.
    return mailto + QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
           QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

void Communication::reportProblem(const QString& title, const QString& description)
{
    // The subject is "(Problem) " plus the title, e.g. "(Problem) Crash", and the body is the
    // description followed by the information block.
    openMail(QStringLiteral("(Problem) ") + title, description + informationBlock());
}

void Communication::leaveFeedback(const QString& text)
{
    // Fixed subject "Feedback", with the information block after the user's text.
    openMail(QStringLiteral("Feedback"), text + informationBlock());
}

void Communication::askQuestion(const QString& text)
{
    // Fixed subject "Question", with the information block after the user's text.
    openMail(QStringLiteral("Question"), text + informationBlock());
}

} // namespace Feedback
