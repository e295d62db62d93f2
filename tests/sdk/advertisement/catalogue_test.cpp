// The advertisement catalogue: which advertisements a document gives this
// installation, how one is drawn, and how the download ends.
#include "advertisement/details.h"
#include "advertisement/provider_impl.h"
#include "orvane/advertisement/provider.h"
#include "orvane/http/http_context.h"

#include "support/app_log_file.h"
#include "support/file_contents.h"
#include "support/loopback_peers.h"
#include "support/loopback_daemon.h"
#include "support/nginx_file_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace orvane::advertisement;

namespace {

// Every catalogue read in this file gets this same seed.
constexpr std::uint32_t kSeed = 20261214;

// The defaults are the installation the filters are checked against; each filter case changes only
// the part it tests.
struct Installation {
    const char* region = "us";
    const char* locale = "en";
    const char* os = "linux-64";
    const char* version = "2.0.1.1055";
};

provider::Impl read(const std::string& document, const Installation& where = {})
{
    // The application id is always "slideshow", which is why id="other" is filtered out below.
    return provider::Impl(document, "slideshow", where.os, where.version, where.region, where.locale, kSeed);
}

// The id of the advertisement of `context`, "" for none.
std::string adOf(provider::Impl& catalogue, const std::string& context)
{
    // advertise returns a null pointer when the context has no advertisement to give.
    const boost::shared_ptr<instance> ad = catalogue.advertise(context);
    return ad ? ad->id() : std::string();
}

// One region group holding one application with one context "main" with one
// advertisement "A".
std::string document(const std::string& groupAttributes, const std::string& applicationAttributes)
{
    // Attributes are spliced in raw, so an empty string leaves them out entirely. The text starts
    // with the non-ASCII Ä so that both the UTF-8 and the wide text can be checked.
    return "<ads><group " + groupAttributes + "><app " + applicationAttributes +
           "><place id=\"main\"><ad rate=\"1\" id=\"A\"><url>https://a.test/</url><text>Ä text</text>"
           "<bannerurl>https://a.test/b.png</bannerurl></ad></place></app></group></ads>";
}

struct FilterCase {
    const char* name;
    std::string groupAttributes;
    std::string applicationAttributes;
    Installation installation;
    bool accepted;
};

// Gives each parameterised case its name in test output.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class CatalogueFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(CatalogueFilter, KeepsWhatAppliesToThisInstallation)
{
    const FilterCase& c = GetParam();
    provider::Impl catalogue = read(document(c.groupAttributes, c.applicationAttributes), c.installation);
    // The only advertisement is A, so an accepted case yields "A" and a rejected one yields
    // nothing.
    EXPECT_EQ(adOf(catalogue, "main"), c.accepted ? "A" : "");
}

Installation region(const char* region, const char* locale)
{
    Installation where;
    where.region = region;
    where.locale = locale;
    return where;
}

Installation version(const char* version)
{
    Installation where;
    where.version = version;
    return where;
}

// Region and locale lists are compared without regard to case, and empty entries in them are
// skipped. An empty or missing list lets everything through. A minimum such as "2.1" counts as
// zero, and an installation version that cannot be parsed passes every bound. os and app id must
// match when they are given.
INSTANTIATE_TEST_SUITE_P(
    Advertisement, CatalogueFilter,
    testing::Values(
        FilterCase{"RegionListAnyLocale", R"(region="US, CA" locale="*")", "", region("us", "de"), true},
        FilterCase{"RegionListOtherRegion", R"(region="US, CA" locale="*")", "", region("fr", "de"), false},
        FilterCase{"RegionListSecondEntry", R"(region="US,,CA")", "", region("CA", "en"), true},
        FilterCase{"EmptyRegion", R"(region="" locale="en")", "", region("br", "en"), true},
        FilterCase{"NoAttributes", "", "", region("br", "pt"), true},
        FilterCase{"LocaleEnAgainstDe", R"(locale="en")", "", region("us", "de"), false},
        FilterCase{"VersionInRange", "", R"(min-version="2.0.0.0" max-version="2.0.1.9999")", version("2.0.1.1055"),
                   true},
        FilterCase{"VersionAboveRange", "", R"(min-version="2.0.0.0" max-version="2.0.1.9999")", version("2.0.2.0"),
                   false},
        FilterCase{"TwoPartMinimumIsZero", "", R"(min-version="2.1" max-version="2.0.1.1055")",
                   version("2.0.1.1055"), true},
        FilterCase{"UnparsableVersionPasses", "", R"(min-version="3.0.0.0")", version("2.0"), true},
        FilterCase{"OwnPlatform", "", R"(os="linux-64")", {}, true},
        FilterCase{"OtherPlatform", "", R"(os="mac-64")", {}, false},
        FilterCase{"NoPlatform", "", R"(id="slideshow")", {}, true},
        FilterCase{"OtherApplication", "", R"(id="other")", {}, false}));

// The group element is <g> here and <group> in document(); both are read the same. The first
// context whose id matches wins, and one without an id answers any name, even a name that a later
// context carries.
TEST(Catalogue, ContextsAnswerByNameInDocumentOrder)
{
    provider::Impl catalogue = read(
        "<ads><g><app><place id=\"a\"><ad rate=\"1\" id=\"first\"/></place>"
        "<place id=\"a\"><ad rate=\"1\" id=\"second\"/></place></app></g></ads>");
    EXPECT_EQ(adOf(catalogue, "a"), "first");
    EXPECT_EQ(adOf(catalogue, "b"), "");

    provider::Impl withoutId = read(
        "<ads><g><app><place><ad rate=\"1\" id=\"any\"/></place>"
        "<place id=\"b\"><ad rate=\"1\" id=\"named\"/></place></app></g></ads>");
    EXPECT_EQ(adOf(withoutId, "b"), "any");
    EXPECT_EQ(adOf(withoutId, "whatever"), "any");
}

TEST(Catalogue, CommentsCountAsElementsOfTheirLevel)
{
    // At level 4 a comment is a context without name and advertisement: it
    // answers every name, with nothing.
    provider::Impl level4 =
        read("<ads><g><app><!-- x --><place id=\"a\"><ad rate=\"1\" id=\"A\"/></place></app></g></ads>");
    // The comment is the first context, and it answers "a" with no advertisement, so place a is
    // never reached.
    ASSERT_EQ(level4.catalogue().contexts.size(), 2u);
    EXPECT_EQ(adOf(level4, "a"), "");

    // At level 5 it is an advertisement of rate 0, never drawn.
    provider::Impl level5 = read("<ads><g><app><place id=\"a\"><!-- x --><ad rate=\"1\" id=\"A\"/></place></app></g></ads>");
    // The rotations are the comment, at rate 0, and A; every one of 50 draws yields A.
    ASSERT_EQ(level5.catalogue().contexts.at(0)->rotations.size(), 2u);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(adOf(level5, "a"), "A");
}

TEST(Catalogue, AdvertisementCarriesItsTexts)
{
    provider::Impl catalogue = read(document("", ""));
    const boost::shared_ptr<instance> ad = catalogue.advertise("main");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->url(), "https://a.test/");
    EXPECT_EQ(ad->text_utf8(), "Ä text");
    EXPECT_EQ(ad->text(), L"Ä text");
    EXPECT_EQ(ad->banner_url(), "https://a.test/b.png");
    // The document has no data element, so data comes back empty.
    EXPECT_TRUE(ad->data().empty());
}

// Builds one context "p" whose advertisements have ids 0, 1, 2… in order, each carrying the given
// rate text; {"1","2"} gives ids 0 and 1.
std::string rates(std::initializer_list<const char*> values)
{
    std::string ads;
    int n = 0;
    for (const char* rate : values)
        ads += "<ad rate=\"" + std::string(rate) + "\" id=\"" + std::to_string(n++) + "\"/>";
    return "<ads><g><app><place id=\"p\">" + ads + "</place></app></g></ads>";
}

TEST(CatalogueDraw, FollowsTheRates)
{
    // Rates 1, 1 and 2 sum to 4. Over 10000 draws, id 2 should come about 5000 times and id 0
    // about 2500, each within ±300.
    provider::Impl catalogue = read(rates({"1", "1", "2"}));
    int counts[3] = {0, 0, 0};
    constexpr int kDraws = 10000;
    for (int i = 0; i < kDraws; ++i)
        ++counts[std::stoi(adOf(catalogue, "p"))];
    EXPECT_NEAR(counts[2], kDraws / 2, kDraws * 3 / 100);
    EXPECT_NEAR(counts[0], kDraws / 4, kDraws * 3 / 100);
    // Id 1 only has to appear at least once.
    EXPECT_GT(counts[1], 0);
}

TEST(CatalogueDraw, RatesThatAreNotPositiveNumbersCountAsZero)
{
    provider::Impl zero = read(rates({"0", "0"}));
    // When every rate is zero, no advertisement is drawn.
    EXPECT_EQ(adOf(zero, "p"), "");

    // "-1" read as an unsigned number would be the largest rate of all.
    provider::Impl negative = read(rates({"-1", "x", "", "1"}));
    // "-1", "x" and "" all count as zero, which leaves id 3 as the only one drawn.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(adOf(negative, "p"), "3");

    // Summed in 64 bits: two rates near the 32-bit limit do not wrap to a small sum.
    provider::Impl large = read(rates({"4294967295", "4294967295", "+2"}));
    // The rates sum to 2 × 4294967295 + 2, exactly 2^33, and "+2" counts as 2. Ids 0 and 1 should
    // each take about half the draws, checked on id 0 as 500 ± 60 of 1000.
    int first = 0;
    for (int i = 0; i < 1000; ++i)
        first += adOf(large, "p") == "0";
    EXPECT_NEAR(first, 500, 60);
}

TEST(CatalogueRules, VersionsRegionsAndRates)
{
    // The four parts are packed as 16-bit fields, highest first: 2.0.1.1055 becomes 2<<48 | 1<<16
    // | 1055.
    std::uint64_t value = 0;
    EXPECT_TRUE(details::parseVersion("2.0.1.1055", value));
    EXPECT_EQ(value, (2ull << 48) | (1ull << 16) | 1055u);
    // Commas separate parts just as dots do, and an empty part between two separators is skipped,
    // so this reads as 1.2.3.4.
    EXPECT_TRUE(details::parseVersion("1,2..3.4", value));
    EXPECT_EQ(value, (1ull << 48) | (2ull << 32) | (3ull << 16) | 4u);
    // Refused inputs include two or five parts, a letter, a part above 65535, an empty input, a
    // trailing dot that leaves three parts, a sign, and a number far beyond 64 bits.
    for (const char* bad : {"2.1", "1.2.3.4.5", "1.2.3.x", "1.2.3.65536", "", "1.2.3.",
                            "1.2.3.-1", "1.2.3.1844674407370955161618446744073709551616",
                            "1.2.3.\xff" "00000"})
        EXPECT_FALSE(details::parseVersion(bad, value)) << bad;

    // Entries are trimmed and compared without regard to case. An empty value passes, and so does
    // a list made only of blank entries.
    EXPECT_TRUE(details::checkRegionAndLocale(" De ,fr", "DE"));
    EXPECT_FALSE(details::checkRegionAndLocale("de,fr", "it"));
    EXPECT_TRUE(details::checkRegionAndLocale("de,fr", ""));
    EXPECT_TRUE(details::checkRegionAndLocale(" , ", "it"));

    // A leading '+' is accepted, while a value above the 32-bit range and "-0" both read as 0.
    EXPECT_EQ(details::readRate("+7"), 7u);
    EXPECT_EQ(details::readRate("4294967296"), 0u);
    EXPECT_EQ(details::readRate("-0"), 0u);
}

TEST(CatalogueReader, RefusesMalformedOversizedAndDeepDocuments)
{
    // Text that is not XML and an element that is never closed both throw.
    EXPECT_ANY_THROW(read("not xml"));
    EXPECT_ANY_THROW(read("<ads><g></ads>"));
    // kMaxDocumentBytes of padding after a valid document takes it over the size limit.
    const std::string padding(provider::Impl::kMaxDocumentBytes, ' ');
    EXPECT_ANY_THROW(read(document("", "") + padding));
    std::string deep;
    // 10000 unclosed nested elements, each with a '>' inside a quoted attribute value, must be
    // refused.
    for (int i = 0; i < 10000; ++i)
        deep += "<a x='>'>";
    EXPECT_ANY_THROW(read(deep));
    // The contents of a declaration, a comment and a CDATA section are not elements, so the <a><a>
    // and <b><b> inside them open nothing.
    EXPECT_NO_THROW(read("<?xml version=\"1.0\"?><!-- <a><a> --><ads><![CDATA[<b><b>]]></ads>"));
}

// Downloads through create_provider and get_async from nginx on loopback.
class CatalogueDownload : public testing::Test {
protected:
    // One file tree, nginx server and http context serve the whole suite and are freed in reverse
    // order at its end.
    static void SetUpTestSuite()
    {
        files = new framory::test::TempDir;
        framory::test::writeFile(files->file("ads.xml"), document("", ""));
        framory::test::writeFile(files->file("broken.xml"), "<ads><g>");
        server = new framory::test::NginxFileServer(files->path().string(), "1m");
        http = new orvane::http::HttpApplicationContext;
    }
    static void TearDownTestSuite()
    {
        delete http;
        delete server;
        delete files;
    }

    struct Outcome {
        provider::State state;
        boost::shared_ptr<provider> catalogue;
    };

    // calls is checked right after create_provider returns, so the callback must have run exactly
    // once by then.
    static Outcome fetch(const std::string& url)
    {
        Outcome outcome{};
        int calls = 0;
        create_provider(context(), url, "slideshow", "linux-64", "2.0.1.1055", "us", "en",
                        [&](provider::State state, boost::shared_ptr<provider> catalogue) {
                            ++calls;
                            outcome = {state, catalogue};
                        });
        EXPECT_EQ(calls, 1);
        return outcome;
    }

    static orvane::http::HttpApplicationContext& context() { return *http; }

    static framory::test::TempDir* files;
    static framory::test::NginxFileServer* server;
    static orvane::http::HttpApplicationContext* http;
};

framory::test::TempDir* CatalogueDownload::files = nullptr;
framory::test::NginxFileServer* CatalogueDownload::server = nullptr;
orvane::http::HttpApplicationContext* CatalogueDownload::http = nullptr;

TEST_F(CatalogueDownload, EndsReadyParseErrorOrDownloadError)
{
    const Outcome ready = fetch(server->url("/ads.xml"));
    ASSERT_EQ(ready.state, provider::Ready);
    ASSERT_TRUE(ready.catalogue);
    EXPECT_EQ(ready.catalogue->advertise("main")->id(), "A");

    // The unterminated document downloads but fails to parse, and no catalogue is handed over.
    const Outcome broken = fetch(server->url("/broken.xml"));
    EXPECT_EQ(broken.state, provider::ParseError);
    EXPECT_FALSE(broken.catalogue);

    const Outcome missing = fetch(server->url("/missing.xml"));
    EXPECT_EQ(missing.state, provider::DownloadError);
    EXPECT_FALSE(missing.catalogue);

    // freeLoopbackPort gives a port with no listener, so the connection is refused and ends as a
    // download error.
    const Outcome refused = fetch("http://127.0.0.1:" + std::to_string(framory::test::freeLoopbackPort()) + "/ads.xml");
    EXPECT_EQ(refused.state, provider::DownloadError);
}

// No address rule of its own: a redirect that leaves https is refused, and
// nothing reaches its target.
TEST_F(CatalogueDownload, RedirectsStayOnHttps)
{
    // A second nginx, serving https. Both start urls below redirect to plain http on the first
    // server's port.
    const framory::test::NginxFileServer secure(files->path().string(), "1m", &framory::test::trustedCertificates());
    const std::string plainPort = std::to_string(server->port());
    const std::size_t served = server->requests().size();
    const int fetched = framory::test::occurrences(server->accessLog(), "GET /ads.xml ");
    // Even a start that is itself plain http may not follow a redirect to plain http.
    for (const std::string& url : {secure.url("/redirect/http/127.0.0.1:" + plainPort + "/ads.xml"),
                                   server->url("/redirect/http/127.0.0.1:" + plainPort + "/ads.xml")}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(fetch(url).state, provider::DownloadError);
    }
    EXPECT_EQ(framory::test::occurrences(server->accessLog(served + 1), "GET /ads.xml "), fetched);
    // Fetching from the https server directly still ends Ready, so the failures above come from
    // the redirects.
    EXPECT_EQ(fetch(secure.url("/ads.xml")).state, provider::Ready);
}

TEST_F(CatalogueDownload, AsyncDeliversOnItsOwnThread)
{
    std::promise<std::pair<provider::State, std::thread::id>> delivered;
    auto result = delivered.get_future();
    // get_async returns true once the download is under way. The callback fires later, and the
    // thread id it records is compared with this thread's.
    ASSERT_TRUE(provider::get_async(context(), server->url("/ads.xml"), "slideshow", "linux-64", "2.0.1.1055", "us",
                                    "en", [&](provider::State state, boost::shared_ptr<provider>) {
                                        delivered.set_value({state, std::this_thread::get_id()});
                                    }));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto [state, thread] = result.get();
    EXPECT_EQ(state, provider::Ready);
    EXPECT_NE(thread, std::this_thread::get_id());
    // With empty arguments and no callback, get_async returns false at once.
    EXPECT_FALSE(provider::get_async(context(), server->url("/ads.xml"), "", "", "", "", "", {}));
}

} // namespace
