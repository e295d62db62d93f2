// SoftwareUpdate::readAppcast: which release an appcast offers, with what
// archive, notes and date, and the texts of unreadable documents.
#include "SoftwareUpdate/Appcast.h"

#include "support/qt/qt_print.h"

#include <gtest/gtest.h>

#include <string>

using SoftwareUpdate::AppcastQuery;
using SoftwareUpdate::AppcastResult;
using SoftwareUpdate::readAppcast;

namespace {

// <rss><channel> around the items.
QByteArray feed(const std::string& items)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\"?>\n<rss xmlns:sparkle=\"x\"><channel>" + items +
                                     "</channel></rss>");
}

// Builds one item with a sparkle:version, then its enclosure elements, then any extra children.
std::string item(const std::string& version, const std::string& enclosures, const std::string& extra = "")
{
    return "<item><sparkle:version>" + version + "</sparkle:version>" + enclosures + extra + "</item>";
}

std::string zipEnclosure(const std::string& url, const std::string& attributes = "")
{
    // A zip enclosure: the URL, a fixed md5 attribute and any extra attributes.
    return "<enclosure url=\"" + url + "\" md5=\"zipmd5\" " + attributes + "/>";
}

// One document, the query it is read with, and what the result must hold; the defaults describe an
// empty patch, for the cases where nothing is offered.
struct AppcastCase {
    const char* name;
    QByteArray document;
    AppcastQuery query;
    AppcastResult::Outcome outcome;
    const char* version = "";       // of the offered release
    const char* autoUrl = "";
    const char* compression = "";
    bool manual = false;
    // Number of release-note entries the patch carries.
    int descriptions = 0;
    const char* error = "";
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const AppcastCase& c, std::ostream* out)
{
    *out << c.name;
}

// The installed version is 2.0.1 on linux-64; silent, beta access and the skipped version vary per
// case.
AppcastQuery query(bool silent = false, bool beta = false, const char* skip = "")
{
    AppcastQuery q;
    q.silent = silent;
    q.appVersion = QStringLiteral("2.0.1");
    q.platform = QStringLiteral("linux-64");
    q.betaAccessEnabled = beta;
    q.skipVersion = QString::fromUtf8(skip);
    return q;
}

// Three releases newer than 2.0.1, newest first; only the oldest has no description.
const std::string kNewest = item("2.2", zipEnclosure("https://u/2.2.zip"), "<description>2.2 notes</description>");
const std::string kMiddle = item("2.1.5", zipEnclosure("https://u/2.1.5.zip"), "<description>2.1.5</description>");
const std::string kOlder = item("2.1", zipEnclosure("https://u/2.1.zip"));

// The expected values follow these rules. Items are walked in document order, and the walk stops
// at the first release not newer than 2.0.1. The offer is the first usable item, carrying its own
// notes and those of each newer item after it. A skipped version counts only in silent checks. A
// beta conditionalVersion counts only with beta access, and never with another attribute.
// Enclosures for another os, needing a higher application version, or not newer are passed over.
// LZMA beats zip. A body over kMaxAppcastBytes reads as unreadable XML.
const AppcastCase kCases[] = {
    {"NewestFirstOffersTheNewestWithEveryNewerNote", feed(kNewest + kMiddle + kOlder), query(),
     AppcastResult::Found, "2.2", "https://u/2.2.zip", "zip", false, 3},
    {"OldestFirstStopsAtOnce", feed(item("1.0", zipEnclosure("https://u/1.zip")) + kNewest), query(),
     AppcastResult::NothingNewer},
    {"InstalledVersionStopsTheWalk", feed(item("2.0.1", zipEnclosure("https://u/same.zip")) + kNewest), query(),
     AppcastResult::NothingNewer},
    {"SilentCheckHonoursTheSkippedVersion", feed(kNewest + kMiddle), query(true, false, "2.2"),
     AppcastResult::NothingNewer},
    {"UserCheckIgnoresTheSkippedVersion", feed(kNewest + kMiddle), query(false, false, "2.2"), AppcastResult::Found,
     "2.2", "https://u/2.2.zip", "zip", false, 2},
    {"BetaVersionWithBetaAccess",
     feed("<item><sparkle:conditionalVersion sparkle:beta=\"\">3.0</sparkle:conditionalVersion>"
          "<sparkle:version>2.1</sparkle:version>" + zipEnclosure("https://u/beta.zip") + "</item>"),
     query(false, true), AppcastResult::Found, "3.0", "https://u/beta.zip", "zip", false, 1},
    {"BetaVersionIgnoredWithoutBetaAccess",
     feed("<item><sparkle:conditionalVersion sparkle:beta=\"\">3.0</sparkle:conditionalVersion>"
          "<sparkle:version>2.1</sparkle:version>" + zipEnclosure("https://u/beta.zip") + "</item>"),
     query(), AppcastResult::Found, "2.1", "https://u/beta.zip", "zip", false, 1},
    {"ConditionalVersionWithAnotherAttributeNeverCounts",
     feed("<item><sparkle:conditionalVersion sparkle:beta=\"\" x=\"1\">3.0</sparkle:conditionalVersion>"
          "<sparkle:version>1.0</sparkle:version>" + zipEnclosure("https://u/beta.zip") + "</item>"),
     query(false, true), AppcastResult::NothingNewer},
    {"ConditionalVersionWithoutAttributesCounts",
     feed("<item><sparkle:conditionalVersion>3.0</sparkle:conditionalVersion>" + zipEnclosure("https://u/c.zip") +
          "</item>"),
     query(), AppcastResult::Found, "3.0", "https://u/c.zip", "zip", false, 1},
    {"OtherPlatformsEnclosureSkipped",
     feed(item("2.2", zipEnclosure("https://u/mac.zip", "sparkle:os=\"mac-64\"") + zipEnclosure("https://u/any.zip"))),
     query(), AppcastResult::Found, "2.2", "https://u/any.zip", "zip", false, 1},
    {"OwnPlatformsEnclosureTaken",
     feed(item("2.2", zipEnclosure("https://u/linux.zip", "sparkle:os=\"linux-64\""))), query(),
     AppcastResult::Found, "2.2", "https://u/linux.zip", "zip", false, 1},
    {"LzmaArchiveWinsOverZip",
     feed(item("2.2", "<enclosure url=\"https://u/a.zip\" md5=\"z\" sparkle:urlLzma=\"https://u/a.7z\" "
                      "sparkle:md5Lzma=\"l\"/>")),
     query(), AppcastResult::Found, "2.2", "https://u/a.7z", "lzma", false, 1},
    {"NoArchiveWithLinkIsManual", feed(item("2.2", "<enclosure/>", "<link>https://u/page</link>")), query(),
     AppcastResult::Found, "2.2", "", "zip", true, 1},
    {"NoArchiveWithoutLinkTriesTheNextItem", feed(item("2.2", "<enclosure/>") + kMiddle), query(),
     AppcastResult::Found, "2.1.5", "https://u/2.1.5.zip", "zip", false, 1},
    {"MinimumApplicationVersionAboveSkipsThatEnclosure",
     feed(item("2.2", zipEnclosure("https://u/delta.zip", "sparkle:minimumApplicationVersion=\"2.1\"") +
                          zipEnclosure("https://u/full.zip", "sparkle:minimumApplicationVersion=\"2.0\""))),
     query(), AppcastResult::Found, "2.2", "https://u/full.zip", "zip", false, 1},
    {"EnclosureVersionNotNewerSkipped",
     feed(item("2.2", zipEnclosure("https://u/old.zip", "sparkle:version=\"2.0\""))), query(),
     AppcastResult::NothingNewer},
    {"NotXml", QByteArray("this is not xml <"), query(), AppcastResult::NotWellFormed, "", "", "", false, 0,
     "can't read xml data"},
    {"NoChannel", QByteArray("<rss><item/></rss>"), query(), AppcastResult::NoChannel, "", "", "", false, 0,
     "invalid xml data"},
    {"OversizedBody", feed(kNewest + "<!--" + std::string(SoftwareUpdate::kMaxAppcastBytes, ' ') + "-->"), query(),
     AppcastResult::NotWellFormed, "", "", "", false, 0, "can't read xml data"},
};

class Appcast : public testing::TestWithParam<AppcastCase> {};

TEST_P(Appcast, OffersTheRightRelease)
{
    const AppcastCase& c = GetParam();
    const AppcastResult result = readAppcast(c.document, c.query);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    EXPECT_EQ(result.patch.version(), QString::fromUtf8(c.version));
    EXPECT_EQ(result.patch.autoUrl(), QString::fromUtf8(c.autoUrl));
    // Compression is compared only for a Found result; otherwise the patch must leave it empty
    // whatever the case holds.
    EXPECT_EQ(result.patch.compression(), result.outcome == AppcastResult::Found ? QString::fromUtf8(c.compression)
                                                                                 : QString());
    EXPECT_EQ(result.patch.isManual(), c.manual);
    EXPECT_EQ(result.patch.descriptions().size(), c.descriptions);
}

// Each test is named after its case, so names must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Documents, Appcast, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AppcastCase>& info) { return std::string(info.param.name); });

TEST(AppcastRecord, CarriesTheItemsTextsAndDate)
{
    // Only the first item has title, date, link, HTML-escaped notes and an LZMA-only enclosure;
    // 2.1 has no notes, and 2.0.1 equals the installed version, ending the walk before kOlder.
    const QByteArray document =
        feed("<item><title>Framory 2.2</title><pubDate>Tue, 10 Jun 2025 09:30:00 +0200</pubDate>"
             "<link>https://u/2.2</link><description>&lt;b&gt;new&lt;/b&gt;</description>"
             "<sparkle:version>2.2</sparkle:version><enclosure sparkle:urlLzma=\"https://u/2.2.7z\" "
             "sparkle:md5Lzma=\"0123456789abcdef0123456789ABCDEF\" sparkle:minimumSystemVersion=\"12\"/></item>" +
             item("2.1", zipEnclosure("https://u/2.1.zip")) + item("2.0.1", zipEnclosure("https://u/2.0.1.zip")) +
             kOlder);
    const AppcastResult result = readAppcast(document, query());
    ASSERT_EQ(result.outcome, AppcastResult::Found);
    const SoftwareUpdate::Patch& patch = result.patch;
    EXPECT_EQ(patch.title(), QStringLiteral("Framory 2.2"));
    // The +0200 offset is taken off, so 09:30 local time is 07:30 UTC.
    EXPECT_EQ(patch.date(), QDateTime(QDate(2025, 6, 10), QTime(7, 30), Qt::UTC));
    EXPECT_EQ(patch.manualUrl(), QStringLiteral("https://u/2.2"));
    // The hash is the md5Lzma text as given, mixed case kept.
    EXPECT_EQ(patch.hash(), QStringLiteral("0123456789abcdef0123456789ABCDEF"));
    EXPECT_EQ(patch.minimumSystemVersion(), QStringLiteral("12"));
    // Every newer item's notes, an item without any giving an empty entry.
    EXPECT_EQ(patch.descriptions(), (QStringList{QStringLiteral("<b>new</b>"), QString()}));
}

TEST(AppcastRecord, BadDateIsNull)
{
    const AppcastResult result = readAppcast(
        feed(item("2.2", zipEnclosure("https://u/2.2.zip"), "<pubDate>someday soon</pubDate>")), query());
    // An unreadable pubDate does not stop the release being offered.
    ASSERT_EQ(result.outcome, AppcastResult::Found);
    EXPECT_TRUE(result.patch.date().isNull());
}

// Without rights to replace the installation an update is installed by hand
// (never the case here, where the updater always may ask for them).
TEST(AppcastRecord, InstallationThatCannotBeReplacedMakesTheReleaseManual)
{
    AppcastQuery byHand = query();
    int asked = 0;
    // Always answers yes and counts its calls.
    byHand.installsByHandOnly = [&asked] { return ++asked > 0; };
    const AppcastResult withLink =
        readAppcast(feed(item("2.2", zipEnclosure("https://u/2.2.zip"), "<link>https://u/2.2</link>")), byHand);
    EXPECT_EQ(withLink.outcome, AppcastResult::Found);
    // With a link, a release that must be installed by hand is still offered, as manual.
    EXPECT_TRUE(withLink.patch.isManual());
    // Without a link there is no way to install it, so nothing is offered.
    EXPECT_EQ(readAppcast(feed(item("2.2", zipEnclosure("https://u/2.2.zip"))), byHand).outcome,
              AppcastResult::NothingNewer);
    // Two calls in all over the two reads.
    EXPECT_EQ(asked, 2);
}

} // namespace
