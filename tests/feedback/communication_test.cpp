// Feedback::Communication: the prepared mail as the mail program receives it.
#include "Feedback/Communication.h"

#include "Base/Platform.h"

#include "support/qt/service_fixture.h"

#include <QUrlQuery>

using Feedback::Communication;
using framory::test::TestLinks;
using framory::test::UrlRecorder;

namespace {

// Each test starts with a provider that has both a mailto support address and a feedback page, and
// TearDown removes it again; recorder.urls is what every test reads as the list of URLs that were
// opened.
class FeedbackCommunication : public framory::test::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        auto links = std::make_unique<TestLinks>();
        links->mail = QStringLiteral("mailto:help@example.org");
        links->feedback = QStringLiteral("https://feedback.example.org");
        // reset takes ownership of the provider; the TearDown below puts nullptr back so the next
        // test, including FeedbackLinks, starts with no provider installed.
        Feedback::Links::reset(std::move(links));
    }
    void TearDown() override { Feedback::Links::reset(nullptr); }

    // The expected tail of every mail body: two blank lines, then application name, version and
    // the operating system that Base::Platform::platform() reports.
    static QString information()
    {
        return QStringLiteral("\n\nApplication Name: services\nApplication Version: 2.0.1.1055\nOperating System: ") +
               Base::Platform::platform();
    }

    // FullyDecoded turns percent escapes back into raw characters (for example %26 into "&"), so
    // the value can be compared with the text that was passed in.
    static QString field(const QUrl& url, const char* name)
    {
        return QUrlQuery(url).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    }

    UrlRecorder recorder;
};

TEST_F(FeedbackCommunication, LeaveFeedbackWritesSubjectAndTheApplicationFacts)
{
    Communication::leaveFeedback();
    // With no text, leaveFeedback still opens one mail whose body is only information().
    ASSERT_EQ(recorder.urls.size(), 1);
    const QUrl mail = recorder.urls[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("help@example.org"));
    EXPECT_EQ(field(mail, "subject"), QStringLiteral("Feedback"));
    EXPECT_EQ(field(mail, "body"), information());
    // The test expects to run on Linux, where the platform string contains "linux".
    EXPECT_TRUE(information().contains(QLatin1String("linux")));
}

TEST_F(FeedbackCommunication, TextWithQueryCharactersArrivesWhole)
{
    // "&", "#" and "?" would split the query or start a fragment if they reached the URL
    // unescaped.
    const QString title = QStringLiteral("Render & export #2?");
    const QString description = QStringLiteral("50% done, then a=b&c\nline two + more");
    Communication::reportProblem(title, description);
    Communication::askQuestion(QStringLiteral("Why?"));
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(field(recorder.urls[0], "subject"), QStringLiteral("(Problem) ") + title);
    EXPECT_EQ(field(recorder.urls[0], "body"), description + information());
    // Exactly two items, subject and body, shows that the "a=b&c" in the description did not add
    // query items of its own.
    EXPECT_EQ(QUrlQuery(recorder.urls[0]).queryItems().size(), 2);
    EXPECT_EQ(field(recorder.urls[1], "subject"), QStringLiteral("Question"));
    EXPECT_EQ(field(recorder.urls[1], "body"), QStringLiteral("Why?") + information());
}

TEST_F(FeedbackCommunication, FeedbackPageOpensWhenNoMailProgramAnswers)
{
    // Without a mailto handler the offscreen platform opens nothing and says so.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // With no mail program, askQuestion opens the feedback page instead, and that page is the only
    // URL recorded.
    Communication::askQuestion(QStringLiteral("x"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl(QStringLiteral("https://feedback.example.org")));
}

TEST_F(FeedbackCommunication, NothingOpensWithoutASupportAddress)
{
    // A provider whose mail field is left as TestLinks sets it, followed by no provider at all: in
    // neither case does anything open, not even the feedback page.
    Feedback::Links::reset(std::make_unique<TestLinks>());
    Communication::leaveFeedback(QStringLiteral("x"));
    Feedback::Links::reset(nullptr);
    Communication::leaveFeedback(QStringLiteral("x"));
    EXPECT_TRUE(recorder.urls.isEmpty());
}

// The provider is replaced whole: the new one is in place when the old one
// goes.
TEST(FeedbackLinks, ResetInstallsTheNewProviderBeforeDeletingTheOld)
{
    // Watched records, in its destructor, which provider instance() returns at that moment.
    struct Watched : TestLinks {
        Feedback::Links** seenAtDestruction;
        explicit Watched(Feedback::Links** seen) : seenAtDestruction(seen) {}
        ~Watched() override { *seenAtDestruction = Feedback::Links::instance(); }
    };
    // This depends on every earlier test in the binary leaving no provider behind.
    EXPECT_EQ(Feedback::Links::instance(), nullptr);
    Feedback::Links* seen = nullptr;
    Feedback::Links::reset(std::make_unique<Watched>(&seen));
    auto next = std::make_unique<TestLinks>();
    Feedback::Links* nextAddress = next.get();
    Feedback::Links::reset(std::move(next));
    // The old provider saw the new one as current, so the new one was installed before the old one
    // was destroyed.
    EXPECT_EQ(seen, nextAddress);
    EXPECT_EQ(Feedback::Links::instance(), nextAddress);
    Feedback::Links::reset(nullptr);
    EXPECT_EQ(Feedback::Links::instance(), nullptr);
}

} // namespace
