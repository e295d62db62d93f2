// Feedback::NewsCenter: reading the news document (a table of documents
// against the list and the next update's interval), the downloads against
// nginx and the python collector, and the pages it opens.
#include "Feedback/NewsCenter.h"
#include "Feedback/UrlParams.h"

#include "support/app_log_file.h"
#include "support/nginx_file_server.h"
#include "support/qt/collector_fixture.h"
#include "support/qt/qt_wait.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using Feedback::NewsCenter;
using Feedback::NewsFragment;
using Feedback::NewsSlideItem;

constexpr char kId[] = "6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b";

// A story with `extra` members added (as JSON text without braces).
std::string story(const std::string& title, const std::string& extra = {})
{
    // Every story has a fixed preview image, timestamp 1765800000000 ms and id kId; any `extra`
    // members follow a comma, for example story("a", "\"url\":\"u\"") ends in
    // ...,"id":"<kId>","url":"u"}.
    return R"({"title":")" + title + R"(","preview_image":"https://i.test/p.png","timestamp":1765800000000,"id":")" +
           kId + '"' + (extra.empty() ? "" : "," + extra) + "}";
}

// Joins the stories with commas inside {"news":[...]}.
std::string news(const std::vector<std::string>& stories)
{
    std::string out = R"({"news":[)";
    for (std::size_t i = 0; i < stories.size(); ++i)
        out += (i ? "," : "") + stories[i];
    return out + "]}";
}

class FeedbackNewsCenter : public framory::test::CollectorTest {
protected:
    static QTimer* timer(NewsCenter& center) { return center.findChild<QTimer*>(QStringLiteral("updateTimer")); }

    // The stories now listed.
    static QList<NewsFragment*> stories(const NewsCenter& center)
    {
        // Each row's fragment is read through role Qt::UserRole + 1 as a QObject and cast to
        // NewsFragment.
        QList<NewsFragment*> out;
        for (int row = 0; row < center.news()->rowCount(); ++row)
            out << qobject_cast<NewsFragment*>(
                center.news()->data(center.news()->index(row, 0), Qt::UserRole + 1).value<QObject*>());
        return out;
    }

    // A reply with `body` handed to the centre; the interval it set.
    static int reply(NewsCenter& center, const std::string& body, bool ok = true)
    {
        // Bypasses the network: the response is handed straight to processResponse, so the timer
        // can be read as soon as the call returns.
        orvane::http::HttpSimpleResponse response;
        // Setting an error marks the download as failed whatever body it carries.
        if (!ok)
            response.error = boost::system::errc::make_error_code(boost::system::errc::connection_refused);
        response.content = body;
        center.processResponse(response);
        return timer(center)->isActive() ? timer(center)->interval() : -1;
    }

    static void waitForTimer(NewsCenter& center)
    {
        framory::test::waitFor([&] { return timer(center)->isActive(); }, 30000);
    }
};

TEST_F(FeedbackNewsCenter, ADocumentReplacesTheListAndBrokenOnesKeepIt)
{
    NewsCenter center(pool, QStringLiteral("https://n.test/news.json"));
    // A readable document lists both stories and sets the hourly interval.
    EXPECT_EQ(reply(center, news({story("first"), story("second")})), 3600000);
    ASSERT_EQ(stories(center).size(), 2);

    struct Case { std::string body; int interval; int listed; };
    // Every body that is not an object with a "news" array leaves the two stories in place and
    // waits 6 h; an empty array clears the list and keeps the hourly interval.
    for (const Case& c : {Case{"not json", 21600000, 2}, Case{"", 21600000, 2}, Case{R"({"other":[]})", 21600000, 2},
                          Case{R"({"news":{}})", 21600000, 2}, Case{R"({"news":"x"})", 21600000, 2},
                          Case{R"({"news":null})", 21600000, 2}, Case{"[1,2]", 21600000, 2},
                          Case{R"({"news":[]})", 3600000, 0}}) {
        EXPECT_EQ(reply(center, c.body), c.interval) << c.body;
        EXPECT_EQ(stories(center).size(), c.listed) << c.body;
    }
    // A failed download never clears what was read.
    reply(center, news({story("kept")}));
    // The body is an empty news array, but because the download failed it is ignored: one story
    // remains and the wait is 6 h.
    EXPECT_EQ(reply(center, news({}), false), 21600000);
    ASSERT_EQ(stories(center).size(), 1);
    EXPECT_EQ(stories(center)[0]->title(), "kept");
}

TEST_F(FeedbackNewsCenter, StoriesSlidesAndButtonsAreReadMemberByMember)
{
    NewsCenter center(pool, QStringLiteral("https://n.test/news.json"));
    framory::test::AppLogFile log;
    const std::string slides = R"("slides":[
        {"background":"b1","duration":"2500","text":"t1","items":[
            {"type":"app-button","url":"https://e.test/go","text":"Go"},
            {"type":"banner","url":"u"},
            {"type":"app-button","url":"https://e.test/no-text"},
            {"type":"app-button","url":"","text":"Disabled"}]},
        {"background":"b2"},
        {"background":"b3","duration":2500},
        {"background":"b4","duration":"abc"},
        {"background":"b5","duration":" -7x","items":"none"},
        {"duration":"100"}])";
    // Four stories are rejected with an error: the one with non-array slides and an empty url, the
    // string timestamp, the timestamp far out of range, and the one with no title; "neither",
    // which has no url and no slides at all, is still kept.
    reply(center, news({story("full", R"("url":"https://n.test/full",)" + slides),
                        story("empty slides no url", R"("slides":[])"),
                        story("bad slides empty url", R"("slides":"x","url":"")"),
                        story("bad slides with url", R"("slides":"x","url":"https://n.test/u")"),
                        story("neither"),
                        story("null slides", R"("slides":null)"),
                        R"({"title":"fractional","preview_image":"p","timestamp":1765800000000.75,"id":"{)" +
                            std::string(kId) + R"(}"})",
                        R"({"title":"string time","preview_image":"p","timestamp":"1765800000000","id":"x"})",
                        R"({"title":"far time","preview_image":"p","timestamp":1.3829e+35,"id":"x"})",
                        R"({"title":"no uuid","preview_image":"p","timestamp":0,"id":"not-a-uuid"})",
                        R"({"preview_image":"p","timestamp":0,"id":"x"})"}));

    QStringList titles;
    for (const NewsFragment* s : stories(center))
        titles << s->title();
    EXPECT_EQ(titles, QStringList({"full", "empty slides no url", "bad slides with url", "neither", "null slides",
                                   "fractional", "no uuid"}));
    const NewsFragment* full = stories(center)[0];
    EXPECT_EQ(full->url(), "https://n.test/full");
    EXPECT_EQ(full->previewImage(), "https://i.test/p.png");
    // The timestamp is read as milliseconds since the epoch, in local time.
    EXPECT_EQ(full->timestamp(), QDateTime::fromMSecsSinceEpoch(1765800000000));
    EXPECT_EQ(full->timestamp().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(full->id(), QUuid(QString::fromLatin1(kId)));
    // Of the six slides, four are kept and two are logged as slide errors; the slide without a
    // background is among those logged.
    ASSERT_EQ(full->slideCount(), 4);
    std::vector<int> durations;
    for (QObject* s : full->slides())
        durations.push_back(qobject_cast<NewsSlideItem*>(s)->durationMs());
    // "2500" is read as 2500, " -7x" by its leading number as -7, and the two kept slides between
    // them expect 4000.
    EXPECT_EQ(durations, (std::vector<int>{2500, 4000, 4000, -7}));
    const auto* first = qobject_cast<NewsSlideItem*>(full->slides()[0]);
    EXPECT_EQ(first->text(), "t1");
    // Of the four items on the first slide, the banner is skipped without a log line and one
    // app-button is rejected, leaving two.
    ASSERT_EQ(first->itemCount(), 2);
    const auto* go = qobject_cast<Feedback::NewsContentButtonItem*>(first->items()[0]);
    EXPECT_EQ(go->type(), Feedback::NewsContentAbstractItem::Button);
    EXPECT_EQ(go->text(), "Go");
    EXPECT_EQ(go->url(), "https://e.test/go");
    EXPECT_EQ(qobject_cast<NewsSlideItem*>(full->slides()[3])->itemCount(), 0);
    // Stories 1 to 4 have no slides: an empty array, "x" together with a url, no slides member,
    // and null.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(stories(center)[i]->slideCount(), 0) << i;
    // The braced id still reads as the same UUID, and the fractional timestamp loses its .75.
    EXPECT_EQ(stories(center)[5]->id(), QUuid(QString::fromLatin1(kId)));
    EXPECT_EQ(stories(center)[5]->timestamp(), QDateTime::fromMSecsSinceEpoch(1765800000000));
    // An id that is not a UUID gives a null QUuid, but the story stays listed.
    EXPECT_TRUE(stories(center)[6]->id().isNull());

    const std::string text = log.text();
    EXPECT_NE(text.find("[NewsCenter] parseNewsNode: Parse news item error: parseNewsNode: Error parse news: news item "
                        "does not contain url or slides."),
              std::string::npos)
        << text;
    EXPECT_EQ(framory::test::occurrences(text, "parseNewsNode: Parse news item error"), 4) << text;
    EXPECT_EQ(framory::test::occurrences(text, "parseSlideNode: Parse slide node error"), 2) << text;
    EXPECT_EQ(framory::test::occurrences(text, "parseNewsContentButtonItem: Parse item app-button error"), 1) << text;
    EXPECT_EQ(text.find("banner"), std::string::npos) << "other element types are skipped silently";
}

TEST_F(FeedbackNewsCenter, EachCentreFetchesItsOwnAddressOneDownloadAtATime)
{
    framory::test::TempDir docs;
    std::ofstream(docs.file("a.json")) << news({story("from a")});
    std::ofstream(docs.file("b.json")) << news({story("from b"), story("b2")});
    framory::test::NginxFileServer nginx(docs.path().string(), "1m");
    NewsCenter a(pool, QString::fromStdString(nginx.url("/a.json")));
    NewsCenter b(pool, QString::fromStdString(nginx.url("/b.json")));
    a.update();
    b.update();
    waitForTimer(a);
    waitForTimer(b);
    EXPECT_EQ(timer(a)->interval(), 3600000);
    ASSERT_EQ(stories(a).size(), 1);
    EXPECT_EQ(stories(a)[0]->title(), "from a");
    EXPECT_EQ(stories(b).size(), 2);
    // Exactly two requests reached nginx, one for each centre's own address.
    EXPECT_EQ(nginx.requests(2).size(), 2u);

    // While a download is held, another update sends nothing.
    const std::size_t seen = collector->requests().size();
    NewsCenter held(pool, QString::fromStdString(collector->url("/hold/news.json")));
    held.update();
    ASSERT_EQ(collector->waitForNewRequests(seen, 1).size(), 1u);
    held.update();
    held.update();
    collector->release();
    waitForTimer(held);
    EXPECT_EQ(timer(held)->interval(), 21600000) << "the collector's empty body is no JSON";
    EXPECT_EQ(collector->requests().size(), seen + 1);

    NewsCenter failing(pool, QString::fromStdString(collector->url("/fail/news.json")));
    failing.update();
    waitForTimer(failing);
    EXPECT_EQ(timer(failing)->interval(), 21600000);
}

TEST_F(FeedbackNewsCenter, WithoutAnAddressNothingIsFetched)
{
    framory::test::AppLogFile log;
    NewsCenter center(pool, QString());
    center.update();
    EXPECT_FALSE(timer(center)->isActive());
    EXPECT_EQ(framory::test::occurrences(log.text(), "[info] [Feedback] [NewsCenter] no news address"), 1);
}

// The source "framory" and the locale "de" come from UrlParams: open() adds only the source, while
// a button also adds redirect-locale.
TEST_F(FeedbackNewsCenter, PagesOpenOnlyOnTheWebTheButtonsWithTheLanguage)
{
    Base::SafeSingletonWithArgs<Feedback::UrlParams>::initialize(QStringLiteral("framory"), QStringLiteral("de"),
                                                                 QString());
    framory::test::UrlRecorder recorder;
    NewsCenter center(pool, QStringLiteral("https://n.test/news.json"));
    center.open(QStringLiteral("https://n.test/story"));
    Feedback::NewsContentButtonItem(QStringLiteral("Go"), QStringLiteral("https://e.test/go")).trigger();
    // file: and javascript: addresses, whether passed to open() or set on a button, open nothing.
    center.open(QStringLiteral("file:///etc/passwd"));
    center.open(QStringLiteral("javascript:alert(1)"));
    Feedback::NewsContentButtonItem(QStringLiteral("Run"), QStringLiteral("javascript:alert(1)")).trigger();
    Feedback::NewsContentButtonItem(QStringLiteral("File"), QStringLiteral("file:///tmp/x")).trigger();
    // Destroyed before the assertions, so the singleton is gone even when the ASSERT below ends
    // the test early.
    destroy<Feedback::UrlParams>();
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0].toString(), "https://n.test/story?source=framory");
    EXPECT_EQ(recorder.urls[1].toString(), "https://e.test/go?source=framory&redirect-locale=de");
}

} // namespace
