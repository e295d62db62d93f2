// The XML documents the program reads from the network (appcast, message
// feed, advertisement catalogue): each reads a document nested 64 levels
// deep and refuses a deeper one through its own failure path, never parsing
// it (100,000 levels overflowed the parsers' stack).
#include "SoftwareUpdate/Appcast.h"

#include "Feedback/MessageCenter.h"
#include "advertisement/provider_impl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// `levels` nested <x> elements.
std::string nested(std::size_t levels)
{
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < levels; ++i) {
        open += "<x>";
        close += "</x>";
    }
    return open + close;
}

struct Reader {
    const char* name;
    // The levels of the reader's document around the slot for more.
    std::size_t levels;
    // Whether the reader took the document with `inner` in its slot.
    std::function<bool(const std::string& inner)> reads;
};

void PrintTo(const Reader& r, std::ostream* out)
{
    *out << r.name;
}

const Reader kReaders[] = {
    {"Appcast", 4,
     [](const std::string& inner) {
         SoftwareUpdate::AppcastQuery query;
         query.appVersion = QStringLiteral("2.0.1");
         query.platform = QStringLiteral("linux-64");
         const std::string document = "<rss xmlns:sparkle=\"x\"><channel><item><sparkle:version>2.2</sparkle:version>"
                                      "<enclosure url=\"https://u/2.2.zip\" md5=\"m\"/><description>" +
                                      inner + "</description></item></channel></rss>";
         const auto result = SoftwareUpdate::readAppcast(QByteArray::fromStdString(document), query);
         EXPECT_NE(result.outcome, SoftwareUpdate::AppcastResult::Exception);
         return result.outcome == SoftwareUpdate::AppcastResult::Found;
     }},
    {"MessageFeed", 3,
     [](const std::string& inner) {
         const Feedback::MessageCenter center(
             {}, {QString(), QStringLiteral("slideshow"), QStringLiteral("2.0.1.1055"), QStringLiteral("linux-64"), 5});
         const std::string document = "<messages><message><id>m</id><content>c</content><title>" + inner +
                                      "</title></message></messages>";
         return center.extractMessages({QByteArray::fromStdString(document), QDateTime::currentDateTime()}).size() ==
                1;
     }},
    {"AdvertisementCatalogue", 6,
     [](const std::string& inner) {
         const std::string document = "<ads><group><app><place id=\"main\"><ad rate=\"1\" id=\"A\"><text>" + inner +
                                      "</text></ad></place></app></group></ads>";
         try {
             orvane::advertisement::provider::Impl catalogue(document, "slideshow", "linux-64", "2.0.1.1055", "us",
                                                             "en", 1);
             const auto ad = catalogue.advertise("main");
             return ad && ad->id() == "A";
         } catch (const std::exception&) {
             return false;
         }
     }},
};

class RemoteXml : public testing::TestWithParam<Reader> {};

TEST_P(RemoteXml, ReadsSixtyFourLevelsAndRefusesDeeperDocuments)
{
    const Reader& reader = GetParam();
    EXPECT_TRUE(reader.reads(nested(64 - reader.levels)));
    EXPECT_FALSE(reader.reads(nested(65 - reader.levels)));
    EXPECT_FALSE(reader.reads(nested(100000)));
}

INSTANTIATE_TEST_SUITE_P(Readers, RemoteXml, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

} // namespace
