// Base::NetworkReachability: the route rule, real netlink notices inside a
// network namespace of its own, and a stand-in made the instance.
#include "Base/Linux/RouteMonitor.h"
#include "Base/NetworkReachability.h"
#include "orvane/http/http_context.h"

#include "probes.h"
#include "support/qt/qt_print.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using Base::Linux::RouteMonitor;

TEST(NetworkReachability, ReachableThroughADefaultRouteOnAnInterfaceThatIsUp)
{
    const RouteMonitor::Link loopback{1, true, true}, ethernet{2, true, false}, wifiOff{3, false, false};
    struct Case {
        std::vector<RouteMonitor::Link> links;
        std::vector<RouteMonitor::DefaultRoute> routes;
        bool reachable;
    };
    const Case cases[] = {
        {{loopback, ethernet}, {{2}}, true},
        {{loopback, ethernet}, {}, false},                    // no default route
        {{loopback, wifiOff}, {{3}}, false},                  // its interface is down
        {{loopback}, {{1}}, false},                           // only through the loopback
        {{loopback, ethernet, wifiOff}, {{3}, {2}}, true},    // one of two routes is enough
        {{ethernet}, {{9}}, false},                           // an interface that is gone
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteMonitor::reachableFrom(c.links, c.routes), c.reachable);
}

TEST(NetworkReachability, FollowsTheRoutesOfANetworkNamespace)
{
    // A missing tool fails; only a kernel that refuses the namespace skips.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) << "missing: unshare (util-linux)";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "this machine does not let the test make a network namespace";
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("--"), framory::test::probeProgram(),
                                            QStringLiteral("--probe"), QStringLiteral("reachability")});
    ASSERT_TRUE(probe.waitForFinished(120000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('[')))   // not a log record
            lines << line;
    }
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("start reachable=0"), QStringLiteral("link-up reachable=0"),
                                  QStringLiteral("default-route reachable=1"), QStringLiteral("order changed updated"),
                                  QStringLiteral("link-down reachable=0"), QStringLiteral("deleted instance=0")}));
}

class AlwaysReachable : public Base::NetworkReachability {
public:
    explicit AlwaysReachable(orvane::http::HttpApplicationContext& context) : NetworkReachability(context, {}) {}
    bool isReachable() const override { return true; }
};

TEST(NetworkReachability, InitializeWithPutsTheGivenObjectInPlaceOfTheInstance)
{
    using Base::NetworkReachability;
    orvane::http::HttpApplicationContext context;
    NetworkReachability::initialize(context, QStringList{});
    const QPointer<NetworkReachability> made = NetworkReachability::instance();
    ASSERT_TRUE(made);

    auto* standIn = new AlwaysReachable(context);
    NetworkReachability::initializeWith(standIn);
    EXPECT_EQ(NetworkReachability::instance(), standIn);
    EXPECT_TRUE(NetworkReachability::instance()->isReachable());
    EXPECT_TRUE(made.isNull()) << "the object it replaced is left behind";
    // A later initialize keeps it; the application object's end deletes it
    // (LeakSanitizer watches).
    NetworkReachability::initialize(context, QStringList{});
    EXPECT_EQ(NetworkReachability::instance(), standIn);
}

} // namespace
