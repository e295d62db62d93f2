// Feedback::MessageCenter: the filters of the messages document, the
// delivered flags and the pass order, against nginx serving documents and
// the python collector for failures and held answers.
#include "Feedback/MessageCenter.h"

#include "support/app_log_file.h"
#include "support/file_contents.h"
#include "support/nginx_file_server.h"
#include "support/qt/collector_fixture.h"
#include "support/qt/qt_wait.h"

#include <QSignalSpy>
#include <QTimer>

#include <fstream>

namespace {

using Feedback::Message;
using Feedback::MessageCenter;

// Every filter case below is checked against this version and against run number kRuns.
constexpr char kVersion[] = "2.0.1.1055";
constexpr qint32 kRuns = 5;


// Builds the launch parameters in order: address, application name, version, platform "linux-64"
// and run count.
Feedback::MessageCenterLaunchParams launch(const std::string& address = {})
{
    return {QString::fromStdString(address), QStringLiteral("slideshow"), QLatin1String(kVersion),
            QStringLiteral("linux-64"), kRuns};
}

// One "message" element with id "m", content "c" and `inner`.
QByteArray document(const QString& inner)
{
    return QStringLiteral("<messages><message><id>m</id><content>c</content>%1</message></messages>")
        .arg(inner)
        .toUtf8();
}

// The filters compare against this time; it is passed together with each body to extractMessages.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("Tue, 15 Dec 2026 12:00:00 +0000"), Qt::RFC2822Date);

struct FilterCase {
    const char* inner;
    bool passes;
};

void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.inner;
}

class FeedbackMessageFilters : public testing::TestWithParam<FilterCase> {};

// A default pool is enough here, because extractMessages only parses and filters the body it is
// given.
TEST_P(FeedbackMessageFilters, KeepOnlyMessagesForThisInstallation)
{
    MessageCenter center({}, launch());
    const QByteArray body = document(QString::fromUtf8(GetParam().inner));
    EXPECT_EQ(center.extractMessages({body, kNow}).size(), GetParam().passes ? 1 : 0);
}

// Worked examples with run 5: each='5' passes because 5 % 5 == 0, each='2' fails because 5 % 2 ==
// 1, maximum='5' fails because the maximum is exclusive, and minimum '2.0.0.9999' passes because 0
// < 1 in the third component.
INSTANTIATE_TEST_SUITE_P(
    Feedback, FeedbackMessageFilters,
    testing::Values(
        FilterCase{"", true},
        // Platform: case ignored; no "platform" child restricts nothing; a child without name is no match.
        FilterCase{"<platforms><platform name='mac-64'/><platform name='LINUX-64'/></platforms>", true},
        FilterCase{"<platforms><platform name='mac-64'/></platforms>", false},
        FilterCase{"<platforms/>", true}, FilterCase{"<platforms><platform/></platforms>", false},
        // Date: both bounds inclusive, one minute either side; no attributes or unreadable ones restrict nothing.
        FilterCase{"<date from='Tue, 15 Dec 2026 12:01:00 +0000'/>", false},
        FilterCase{"<date from='Tue, 15 Dec 2026 12:00:00 +0000' to='Tue, 15 Dec 2026 12:00:00 +0000'/>", true},
        FilterCase{"<date to='Tue, 15 Dec 2026 11:59:00 +0000'/>", false},
        FilterCase{"<date from='Tue, 15 Dec 2026 11:59:00 +0000' to='Tue, 15 Dec 2026 12:01:00 +0000'/>", true},
        FilterCase{"<date/>", true}, FilterCase{"<date from='next week' to='soon'/>", true},
        // Version: exact as text, minimum and maximum (inclusive) as versions.
        FilterCase{"<version exact='2.0.1.1055'/>", true}, FilterCase{"<version exact='2.0.1.1055.0'/>", false},
        FilterCase{"<version maximum='2.0.1.1055'/>", true}, FilterCase{"<version maximum='2.0.1.1054'/>", false},
        FilterCase{"<version minimum='2.0.1.1056'/>", false}, FilterCase{"<version minimum='2.0.0.9999'/>", true},
        // Launch (run 5): maximum exclusive, each a divisor; an each that is no positive number restricts nothing.
        FilterCase{"<launch exact='5'/>", true}, FilterCase{"<launch exact='4'/>", false},
        FilterCase{"<launch minimum='5'/>", true}, FilterCase{"<launch minimum='6'/>", false},
        FilterCase{"<launch maximum='5'/>", false}, FilterCase{"<launch maximum='6'/>", true},
        FilterCase{"<launch each='5'/>", true}, FilterCase{"<launch each='2'/>", false},
        FilterCase{"<launch each='0'/>", true}, FilterCase{"<launch each='x'/>", true},
        FilterCase{"<launch each='-5'/>", true},
        // Only the first element of a name counts.
        FilterCase{"<launch exact='5'/><launch exact='4'/>", true}));

TEST(FeedbackMessageDocument, ReadsFieldsActionsAndAttributes)
{
    MessageCenter center({}, launch());
    const QByteArray body = R"(<feed>
        <message><id>a</id><title>First</title><content>Hello &amp; welcome</content><permanent>TRUE</permanent>
          <actions><action title='One' url='https://e.test/1'/><action title='Two' url='https://e.test/2'/></actions>
          <attributes><attribute name='k' value='1'/><attribute name='k' value='2'/><attribute name='j'/></attributes>
        </message>
        <other><id>x</id><content>not a message</content></other>
        <message><id>b</id><content>c</content><permanent>yes</permanent></message>
        <message><id></id><content>no id</content></message>
        <message><id>d</id><content></content></message>
        <message><content>no id element</content></message>
      </feed>)";
    // Only a and b survive: the "other" element is not a message, and the messages with an empty
    // id, an empty content or no id element are dropped.
    const QList<Message> messages = center.extractMessages({body, kNow});
    ASSERT_EQ(messages.size(), 2);
    const Message& a = messages[0];
    EXPECT_EQ(a.id, "a");
    EXPECT_EQ(a.title, "First");
    EXPECT_EQ(a.content, "Hello & welcome");
    // "TRUE" counts as permanent, so case is ignored, while "yes" on message b does not.
    EXPECT_TRUE(a.permanent);
    ASSERT_EQ(a.actions.size(), 2);
    EXPECT_EQ(a.actions[0].title, "One");
    EXPECT_EQ(a.actions[1].url, "https://e.test/2");
    // When an attribute name repeats, the later value wins; an attribute with no value is still
    // present.
    EXPECT_EQ(a.attributes.value("k"), "2");
    EXPECT_TRUE(a.attributes.contains("j"));
    EXPECT_FALSE(messages[1].permanent);
    EXPECT_TRUE(messages[1].title.isEmpty());

    // Empty input, text that is not XML, unclosed elements and a valid document placed after
    // kMaxDocumentBytes of padding all give no messages.
    for (const QByteArray& broken : {QByteArray(), QByteArray("not xml"), QByteArray("<a><message>"),
                                     QByteArray(MessageCenter::kMaxDocumentBytes, ' ') + document("")})
        EXPECT_TRUE(center.extractMessages({broken, kNow}).isEmpty()) << broken.left(40).toStdString();
}

// The centre against servers on loopback; the reload timer is read, never waited for.
class FeedbackMessageCenter : public framory::test::CollectorTest {
protected:
    // Writes four documents into a temporary directory and serves that directory with nginx for
    // the centre to download.
    void SetUp() override
    {
        CollectorTest::SetUp();
        for (const auto& [name, text] : std::vector<std::pair<std::string, QByteArray>>{
                 {"three.xml", "<m><message><id>A</id><title>A</title><content>a</content></message>"
                               "<message><id>B</id><title>B</title><content>b</content></message>"
                               "<message><id>C</id><title>C</title><content>c</content></message></m>"},
                 {"permanent.xml", "<m><message><id>P</id><content>p</content><permanent>true</permanent></message>"
                                   "<message><id>N</id><content>n</content></message></m>"},
                 {"not-xml.xml", "<<<"},
                 {"empty.xml", ""}}) {
            // Binary mode keeps the bytes exactly as written, and the empty document stays zero
            // bytes long.
            std::ofstream(docs_.file(name), std::ios::binary) << text.toStdString();
        }
        nginx_ = std::make_unique<framory::test::NginxFileServer>(docs_.path().string(), "1m");
    }

    std::unique_ptr<MessageCenter> make(const std::string& address)
    {
        auto center = std::make_unique<MessageCenter>(pool, launch(address));
        return center;
    }
    // Found by its object name; pass() reads this timer to learn the interval each reply chose.
    static QTimer* timer(MessageCenter& center) { return center.findChild<QTimer*>(QStringLiteral("reloadTimer")); }

    // One download; the interval the reply set.
    static int pass(MessageCenter& center)
    {
        // Stopping first means that isActive afterwards shows the reply restarted the timer, not
        // that it was still running from before.
        timer(center)->stop();
        QMetaObject::invokeMethod(&center, "reload");
        framory::test::waitFor([&] { return timer(center)->isActive(); }, 30000);
        // -1 when no reply arms the timer within 30 s.
        return timer(center)->isActive() ? timer(center)->interval() : -1;
    }

    // The delivered flag is stored in QSettings under "MessageCenter/<id>".
    static bool flagged(const char* id) { return QSettings().value(QStringLiteral("MessageCenter/") + id).toBool(); }

    framory::test::TempDir docs_;
    std::unique_ptr<framory::test::NginxFileServer> nginx_;
};

TEST_F(FeedbackMessageCenter, DeliversOneNewMessagePerPassWithTheFlagWrittenFirst)
{
    const auto center = make(nginx_->url("/three.xml"));
    QStringList received;
    QObject::connect(center.get(), &MessageCenter::messageReceived, [&](const Message& m) {
        // The flag must already be set when the signal fires.
        EXPECT_TRUE(QSettings().value(QStringLiteral("MessageCenter/") + m.id).toBool()) << "flag written first";
        received << m.id;
    });
    center->start();
    // start only arms the first reload, 30 s ahead; nothing is downloaded yet.
    EXPECT_TRUE(timer(*center)->isActive());
    EXPECT_EQ(timer(*center)->interval(), 30000);

    framory::test::AppLogFile log;
    // Pass 1 delivers A with more left (15 min), pass 2 delivers B (15 min), pass 3 delivers C,
    // the last one (6 h).
    EXPECT_EQ(pass(*center), 900000);
    EXPECT_EQ(pass(*center), 900000);
    EXPECT_EQ(pass(*center), 21600000);
    EXPECT_EQ(received, QStringList({"A", "B", "C"}));
    // A fourth pass finds nothing new: no signal, and the 6 h wait remains.
    EXPECT_EQ(pass(*center), 21600000);
    EXPECT_EQ(received.size(), 3);
    const std::string text = log.text();
    // A is filtered as already shown in passes 2, 3 and 4, hence three log lines.
    EXPECT_EQ(framory::test::occurrences(text, "Filtered message \"A\" (shown=1 && !message.permanent=1)"), 3);
    EXPECT_NE(text.find("[Feedback] [MessageCenter] extracted 3 messages"), std::string::npos) << text;
}

TEST_F(FeedbackMessageCenter, APermanentMessageComesEveryPassWithoutStoppingIt)
{
    const auto center = make(nginx_->url("/permanent.xml"));
    QSignalSpy received(center.get(), &MessageCenter::messageReceived);
    EXPECT_EQ(pass(*center), 900000);   // P was new and not the last
    EXPECT_EQ(pass(*center), 21600000); // P again, then N, the last
    EXPECT_EQ(pass(*center), 21600000); // P only
    // Four signals in all: P, then P and N, then P.
    ASSERT_EQ(received.count(), 4);
    EXPECT_EQ(received[3][0].value<Message>().id, "P");
    EXPECT_TRUE(flagged("P"));
}

TEST_F(FeedbackMessageCenter, BrokenDocumentsAndFailedDownloadsWaitSixHours)
{
    // Not XML, an empty body, a 404 from nginx, a failure from the collector, and a port from
    // freeLoopbackPort: each must give the 6 h wait and no message.
    for (const std::string& address : {nginx_->url("/not-xml.xml"), nginx_->url("/empty.xml"),
                                       nginx_->url("/missing.xml"), collector->url("/fail/messages.xml"),
                                       "http://127.0.0.1:" + std::to_string(framory::test::freeLoopbackPort()) + "/m"}) {
        const auto center = make(address);
        QSignalSpy received(center.get(), &MessageCenter::messageReceived);
        EXPECT_EQ(pass(*center), 21600000) << address;
        EXPECT_EQ(received.count(), 0) << address;
    }
    framory::test::AppLogFile log;
    // Only the collector failure is checked against the log, with a fresh centre created after the
    // log was opened.
    pass(*make(collector->url("/fail/messages.xml")));
    EXPECT_NE(log.text().find("[error] [Feedback] [MessageCenter] failed to download"), std::string::npos);
}

TEST_F(FeedbackMessageCenter, AReplyAfterTheCentreIsGoneChangesNothing)
{
    const std::size_t seen = collector->requests().size();
    auto held = make(collector->url("/hold/messages.xml"));
    QMetaObject::invokeMethod(held.get(), "reload");
    // Waits until the collector holds the request, so the centre is destroyed while its download
    // is still in flight.
    ASSERT_EQ(collector->waitForNewRequests(seen, 1).size(), 1u);
    held.reset();
    collector->release();
    // A later centre's reply is handled after the held one has come back.
    const auto later = make(nginx_->url("/empty.xml"));
    EXPECT_EQ(pass(*later), 21600000);
    // Lets any handling of the held reply that is still queued run before the test ends; the test
    // only requires that it disturbs nothing.
    QCoreApplication::processEvents();
}

TEST_F(FeedbackMessageCenter, WithoutAnAddressNothingIsFetched)
{
    framory::test::AppLogFile log;
    const auto center = make("");
    // With an empty address, start arms no timer and logs the info line exactly once.
    center->start();
    EXPECT_FALSE(timer(*center)->isActive());
    EXPECT_EQ(framory::test::occurrences(log.text(), "[info] [Feedback] [MessageCenter] no messages address"), 1);
}

} // namespace
