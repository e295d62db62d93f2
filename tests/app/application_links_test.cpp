// Framory::ApplicationLinks and Zelvo::ApplicationLinks: every link over a
// loopback configuration, decorated for the interface language and the
// affiliate, and "" wherever the configuration leaves its part out.
#include "Framory/ApplicationLinks.h"

#include "Feedback/UrlParams.h"
#include "support/file_contents.h"
#include "support/qt/qt_print.h"
#include "support/temp_dir.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Zelvo::LinksConfiguration;

namespace {

// Every address is a loopback port of its own, so each expected link shows which configured part
// it was built from.
constexpr char kLoopback[] =
    "[Addresses]\n"
    "site=http://127.0.0.1:8001\n"
    "siteWww=http://127.0.0.1:8002/\n"      // a trailing slash is dropped
    "download=http://127.0.0.1:8003\n"
    "feedback=http://127.0.0.1:8004\n"
    "crashCollector=http://127.0.0.1:8005\n"
    "analytics=http://127.0.0.1:8007\n"
    "analyticsGoogle=http://127.0.0.1:8008/\n"
    "recommendation=http://127.0.0.1:8009\n"
    "[Mail]\n"
    "support=help@example.org\n"
    "[Accounts]\n"
    "facebook=zelvo\n"
    "twitter=zelvo_app\n"
    "youtubeChannel=UC0123\n"
    "reddit=zelvo\n"
    "instagram=zelvo.app\n"
    "via=zelvo\n"
    "donate=http://127.0.0.1:8006/donate?id=7\n"
    "[Crash]\n"
    "projectId=42\n"
    "uploadKey=0123456789abcdef0123456789abcdef\n";

using Link = std::function<QString(const Framory::ApplicationLinks&)>;

struct LinkCase {
    const char* name;
    Link link;
    const char* configured;   // with no URL parameters in place
    bool decorated;
};

// Lets gtest name each parameter case by its member function instead of printing the struct's
// bytes.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

// Expands to the member's name as a string plus a lambda that calls it, filling the first two
// fields of a LinkCase.
#define LINK(op) #op, [](const Framory::ApplicationLinks& l) { return l.op(); }

const LinkCase kLinks[] = {
    {LINK(downloadXmlUrl), "http://127.0.0.1:8003/app/appcast/framory.xml", false},
    {LINK(mailSupport), "mailto:help@example.org", false},
    {LINK(webUrl), "http://127.0.0.1:8002", true},
    {LINK(webCopyrightUrl), "http://127.0.0.1:8002", false},
    {LINK(webHelpUrl), "http://127.0.0.1:8001/howto/howto-make-slideshow", true},
    {LINK(webThanksUrl), "http://127.0.0.1:8002/thanks-for-installing", true},
    {LINK(webFeedbackUrl), "http://127.0.0.1:8004", true},
    {LINK(webFacebookUrl), "https://www.facebook.com/zelvo", false},
    {LINK(webMessagesUrl), "http://127.0.0.1:8003/app/messages/slideshow.xml", false},
    {LINK(webNewsUrl), "http://127.0.0.1:8003/app/path/to/news.json", false},
    {LINK(webTwitterUrl), "https://twitter.com/zelvo_app", false},
    {LINK(webYouTubeUrl), "https://www.youtube.com/channel/UC0123", false},
    {LINK(webRedditUrl), "https://www.reddit.com/r/zelvo/", false},
    {LINK(socialUrl), "http://127.0.0.1:8002/", false},
    {LINK(socialReferrerUrl), "http://127.0.0.1:8002/", false},
    {LINK(socialViaUrl), "zelvo", false},
    {LINK(crashServerUrl), "http://127.0.0.1:8005/api/42/minidump/?sentry_key=0123456789abcdef0123456789abcdef", false},
    {LINK(crashSettingsUrl), "http://127.0.0.1:8003/app/settings/framory.crash.json", false},
    {LINK(webVideoTutorial), "http://127.0.0.1:8001/video/how-to-use-framory", true},
    {LINK(webAdvertisementUrl), "http://127.0.0.1:8003/app/advertisement/framory.xml", false},
    {LINK(webInstagramUrl), "https://www.instagram.com/zelvo.app/", false},
    {LINK(webDonate), "http://127.0.0.1:8006/donate?id=7", false},
    {LINK(analyticsCollectorUrl), "http://127.0.0.1:8007", false},
    {LINK(analyticsGoogleCollectorUrl), "http://127.0.0.1:8008", false},
    {LINK(recommendationServerUrl), "http://127.0.0.1:8009", false},
};

#undef LINK

class LinksFile {
public:
    explicit LinksFile(const std::string& text)
    {
        // Binary mode writes the text byte for byte, with "\n" line ends unchanged.
        std::FILE* f = std::fopen(path().c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string path() const { return dir_.file("links.ini"); }
    LinksConfiguration load() const { return LinksConfiguration::fromFile(QString::fromStdString(path())); }

private:
    framory::test::TempDir dir_;
};

struct Decoration {
    const char* locale;
    const char* affiliate;
    const char* query;   // appended to a decorated link
};

class LinksProduct : public testing::TestWithParam<LinkCase> {
protected:
    // Removes the URL parameters that a case created, so the next case starts without any.
    void TearDown() override { delete static_cast<QObject*>(Feedback::UrlParams::instance()); }
};

TEST_P(LinksProduct, FixedPathsOverTheConfiguredBase)
{
    const LinksFile file(kLoopback);
    const Framory::ApplicationLinks links(file.load());
    // Before the URL parameters exist, decorated links come as they are.
    EXPECT_EQ(GetParam().link(links), QString::fromLatin1(GetParam().configured));

    for (const Decoration& d : {Decoration{"de_DE", "", "?source=framory&redirect-locale=de"},
                                Decoration{"en", "", "?source=framory"},
                                Decoration{"de", "partner7", "?source=framory&affiliate=partner7&redirect-locale=de"},
                                Decoration{"en", "partner7", "?source=framory&affiliate=partner7"}}) {
        delete static_cast<QObject*>(Feedback::UrlParams::instance());
        Base::SafeSingletonWithArgs<Feedback::UrlParams>::initialize(
            QStringLiteral("framory"), QString::fromLatin1(d.locale), QString::fromLatin1(d.affiliate));
        // Undecorated links must stay exactly as configured. For example webHelpUrl with "de" and
        // "partner7" must end
        // "/howto/howto-make-slideshow?source=framory&affiliate=partner7&redirect-locale=de";
        // "de_DE" and "de" both give redirect-locale=de, and "en" adds no locale part.
        const QString expected =
            QString::fromLatin1(GetParam().configured) + (GetParam().decorated ? QLatin1String(d.query) : QLatin1String(""));
        EXPECT_EQ(GetParam().link(links), expected) << d.locale << " " << d.affiliate;
    }
}

TEST_P(LinksProduct, EmptyWhenNotConfigured)
{
    Base::SafeSingletonWithArgs<Feedback::UrlParams>::initialize(QStringLiteral("framory"), QStringLiteral("de"),
                                                                 QStringLiteral("partner7"));
    // With URL parameters in place, an empty configuration and the shipped file must both give an
    // empty string, so decoration never makes up a link.
    const Framory::ApplicationLinks unconfigured{LinksConfiguration()};
    EXPECT_EQ(GetParam().link(unconfigured), QString());
    const Framory::ApplicationLinks shipped(LinksConfiguration::fromFile(QStringLiteral(FRAMORY_SHIPPED_LINKS)));
    EXPECT_EQ(GetParam().link(shipped), QString());
}

INSTANTIATE_TEST_SUITE_P(Links, LinksProduct, testing::ValuesIn(kLinks));

TEST(LinksConfigurationFile, ShippedFileNamesEveryKeyWithAnEmptyValue)
{
    const QSettings shipped(QStringLiteral(FRAMORY_SHIPPED_LINKS), QSettings::IniFormat);
    ASSERT_EQ(shipped.status(), QSettings::NoError);
    const QStringList keys = shipped.allKeys();
    for (const char* key : {LinksConfiguration::site, LinksConfiguration::siteWww, LinksConfiguration::download,
                            LinksConfiguration::feedback, LinksConfiguration::crashCollector,
                            LinksConfiguration::supportMail, LinksConfiguration::facebookAccount,
                            LinksConfiguration::twitterAccount, LinksConfiguration::youTubeChannel,
                            LinksConfiguration::redditCommunity, LinksConfiguration::instagramAccount,
                            LinksConfiguration::viaName, LinksConfiguration::donatePage,
                            LinksConfiguration::crashProjectId, LinksConfiguration::crashUploadKey,
                            LinksConfiguration::analytics, LinksConfiguration::analyticsGoogle,
                            LinksConfiguration::recommendation}) {
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
        EXPECT_EQ(shipped.value(QLatin1String(key)).toString(), QString()) << key;
    }
    // The 18 keys listed above, and no others.
    EXPECT_EQ(keys.size(), 18);
}

TEST(LinksConfigurationFile, EnvironmentNamesTheFileAndMalformedCrashValuesCountAsMissing)
{
    // The download value has spaces around it and a comma inside; the test expects it trimmed,
    // with the comma kept as part of the address.
    const LinksFile file("[Addresses]\ncrashCollector=http://127.0.0.1:9\ndownload = http://127.0.0.1:7/a,b \n"
                         "[Crash]\nprojectId=4x2\nuploadKey=0123456789ABCDEF0123456789ABCDEF\n");
    qputenv("FRAMORY_LINKS_FILE", QByteArray::fromStdString(file.path()));
    EXPECT_EQ(LinksConfiguration::filePath(), QString::fromStdString(file.path()));
    const Framory::ApplicationLinks links;   // the configuration the environment names
    // The variable is unset after the links were built, so they keep the configuration read at
    // construction, while filePath falls back to the Resources path.
    qunsetenv("FRAMORY_LINKS_FILE");
    // The download base plus the fixed appcast path, with the comma still in place.
    EXPECT_EQ(links.downloadXmlUrl(), QStringLiteral("http://127.0.0.1:7/a,b/app/appcast/framory.xml"));
    EXPECT_EQ(links.crashServerUrl(), QString());   // the project id is no number, the key not lower-case
    EXPECT_TRUE(LinksConfiguration::filePath().endsWith(QLatin1String("/../Resources/links.ini")));
}

TEST(LinksConfigurationFile, MissingFileConfiguresNothing)
{
    const LinksConfiguration none = LinksConfiguration::fromFile(QStringLiteral("/nonexistent/links.ini"));
    EXPECT_EQ(none.value(LinksConfiguration::site), QString());
}

TEST(LinksZelvoInstance, InstanceIsTheInstalledFamilyProvider)
{
    EXPECT_EQ(Zelvo::ApplicationLinks::instance(), nullptr);
    auto links = std::make_unique<Framory::ApplicationLinks>(LinksConfiguration());
    Framory::ApplicationLinks* product = links.get();
    // After reset, both the Zelvo and the Feedback accessors report the same installed object.
    Feedback::Links::reset(std::move(links));
    EXPECT_EQ(Zelvo::ApplicationLinks::instance(), product);
    EXPECT_EQ(Feedback::Links::instance(), product);
    // Resetting to null leaves no provider, which the next check expects.
    Feedback::Links::reset(nullptr);
    EXPECT_EQ(Zelvo::ApplicationLinks::instance(), nullptr);
}

} // namespace
