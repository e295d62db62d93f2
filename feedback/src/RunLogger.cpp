// Feedback::RunLogger: run count, run events and the thanks page.
#include "Feedback/RunLogger.h"

#include "Agreement/Manager.h"
#include "Base/Platform.h"
#include "Base/Version.h"
#include "Feedback/Affiliate.h"
#include "Feedback/Analytics.h"
#include "Feedback/Links.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace Feedback {
namespace {

// Count of earlier runs, incremented once per initialize.
constexpr char kRunCountKey[] = "Notification/runCount";
// Version of the last run, compared to spot an upgrade.
constexpr char kLastVersionKey[] = "Notification/lastVersion";
// Delay before the thanks page opens.
constexpr int kThanksDelayMs = 1000;

// Bucket of the count stored before this run: 0 or a negative count gives "First", 5 gives "Less
// than 10", 100 gives "More than 100".
QString runBucket(int stored)
{
    if (stored < 1)
        return QStringLiteral("First");
    if (stored <= 9)
        return QStringLiteral("Less than 10");
    if (stored <= 99)
        return QStringLiteral("Less than 100");
    return QStringLiteral("More than 100");
}

void sendRunEvents(int stored)
{
    // Without an installed Analytics no property or event is sent.
    if (!Analytics::instance())
        return;
    const QString affiliate = Affiliate::identifier();
    if (!affiliate.isEmpty())
        Analytics::scheduleUserProperties({{QStringLiteral("affiliate"), affiliate}});

    QVariantMap runProperties;
    // The first run only also sends the UTC day of the year and the year it started.
    if (stored < 1) {
        const QDate today = QDateTime::currentDateTimeUtc().date();
        runProperties.insert(QStringLiteral("start_day"), today.dayOfYear());
        runProperties.insert(QStringLiteral("start_year"), today.year());
    }
    // The value is the count before this run (0 on the first run), with negative stored values
    // sent as 0.
    Analytics::addEvent(QStringLiteral("Application"), QStringLiteral("Run"), runBucket(stored), std::max(stored, 0),
                        runProperties);

    const QString platform = Base::Platform::platform();
    const QString version = Base::Platform::version();
    Analytics::addEvent(QStringLiteral("Application"), QStringLiteral("Platform"), platform + '-' + version,
                        boost::none,
                        {{QStringLiteral("platform_version"), version}, {QStringLiteral("platform"), platform}});

    // Resolution and DPI are sent only when a primary screen exists.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        Analytics::addEvent(QStringLiteral("Application"), QStringLiteral("Resolution"),
                            QStringLiteral("%1x%2").arg(geometry.width()).arg(geometry.height()));
        Analytics::addEvent(QStringLiteral("Application"), QStringLiteral("LogicalDPI"),
                            QString::number(screen->logicalDotsPerInch(), 'g', 6));
    }
}

void openThanksPageLater()
{
    // Links is read when the timer fires, so the provider installed at that moment supplies the
    // address.
    QTimer::singleShot(kThanksDelayMs, [] {
        const Links* links = Links::instance();
        const QString url = links ? links->webThanksUrl() : QString();
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
    });
}

void checkVersion()
{
    Agreement::Manager* agreement = Agreement::Manager::instance();
    // Not yet accepted: no versions are compared, and the page waits for acceptance.
    if (agreement && !agreement->isAccepted()) {
        // A first run: the page follows the acceptance, whatever the versions.
        QObject::connect(agreement, &Agreement::Manager::acceptedChanged, agreement, [agreement] {
            if (agreement->isAccepted())
                openThanksPageLater();
        });
        return;
    }
    const QString last = QSettings().value(QLatin1String(kLastVersionKey), QStringLiteral("0.0.0.0")).toString();
    // Numbers, not texts: 9.0.0.0 -> 10.0.0.0 is an upgrade.
    if (Base::Version::isLess(last, QCoreApplication::applicationVersion()))
        openThanksPageLater();
}

} // namespace

// Events use the count from before this run, and checkVersion reads the last version before it is
// overwritten below, so both must come before the two writes.
void RunLogger::initialize(bool checkVersion, bool sendEvents)
{
    QSettings settings;
    const int stored = settings.value(QLatin1String(kRunCountKey), 0).toInt();
    if (sendEvents)
        sendRunEvents(stored);
    if (checkVersion)
        Feedback::checkVersion();
    // The clamp keeps the stored count between 1 and INT_MAX: a negative value becomes 1 and
    // INT_MAX stays INT_MAX.
    settings.setValue(QLatin1String(kRunCountKey), std::clamp(stored, 0, INT_MAX - 1) + 1);
    settings.setValue(QLatin1String(kLastVersionKey), QCoreApplication::applicationVersion());
}

int RunLogger::runCount()
{
    // Read once per process: called before initialize it gives the old count, after it the
    // incremented one, and later writes never change it.
    static int count = -1;   // not read yet
    if (count < 0)
        count = QSettings().value(QLatin1String(kRunCountKey), 0).toInt();
    // A negative stored count is returned as 0.
    return std::max(count, 0);
}

} // namespace Feedback
