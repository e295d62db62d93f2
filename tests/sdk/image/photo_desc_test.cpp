/*
 * Checks the base64-wrapped XML archives of image_transform and photo_desc: round trips through
 * serialize_impl and deserialize_impl, the exact element layout, loading an archive written with
 * archive version 18, and what a failed load leaves in the target object. serialize_impl returns
 * base64 text, so the helpers base64 and xmlOf convert between that text and the XML inside it, so
 * tests can inspect archives or build them by hand. Failure cases check both the false return and
 * which fields of the passed-in object keep their earlier values.
 */
#include "orvane/image/photo_desc.h"

#include "orvane/base64.h"
#include "support/file_contents.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using orvane::image::image_transform;
using orvane::image::photo_desc;
using rotate = image_transform::rotate;

// Encodes a hand-written XML string the same way serialize_impl output is encoded, so it can be
// fed to deserialize_impl; the length is narrowed to unsigned int to fit the encoder's parameter.
std::string base64(const std::string& text)
{
    return orvane::utils::base64_encode(reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<unsigned int>(text.size()));
}

// Turns serialize_impl output back into readable XML for substring checks and failure messages.
std::string xmlOf(const std::string& text)
{
    return orvane::utils::base64_decode(text);
}

TEST(ImageTransformArchive, RoundTripsEveryRotation)
{
    // Each value, 9 included, is cast to the rotate enum, paired with both flag settings, and must
    // come back exactly as written.
    for (int value : {0, 1, 2, 3, 4, 9}) {
        for (bool correct : {false, true}) {
            const image_transform saved(static_cast<rotate::type>(value), correct);
            image_transform loaded;
            ASSERT_TRUE(deserialize_impl(serialize_impl(saved), loaded));
            EXPECT_EQ(loaded.rotation, saved.rotation);
            EXPECT_EQ(loaded.correct_orientation, correct);
        }
    }
}

// Written with Boost 1.81's archive version, 19.
TEST(ImageTransformArchive, XmlLayout)
{
    // rfind starting at position 0 can only match at 0, so comparing its result with 0 checks that
    // the text begins with this header.
    const std::string xml = xmlOf(serialize_impl(image_transform(rotate::cw270_turns, true)));
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                        "<!DOCTYPE boost_serialization>\n"
                        "<boost_serialization signature=\"serialization::archive\" version=\"19\">\n",
                        0),
              0u)
        << xml;
    // In the element body, cw270_turns is written as the integer 4 and true as 1, under the
    // element names the archive uses.
    EXPECT_NE(xml.find("<ImageTransform class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
                       "\t<rotate>4</rotate>\n"
                       "\t<correct_orientantion>1</correct_orientantion>\n"
                       "</ImageTransform>\n"
                       "</boost_serialization>"),
              std::string::npos)
        << xml;
}

TEST(ImageTransformArchive, FailuresAreAbsorbed)
{
    const image_transform before(rotate::cw180, true);
    // An archive whose root is PhotoDesc, so reading it as an image_transform must fail.
    const std::string wrongRoot = serialize_impl(photo_desc("a.jpg"));
    // A well-formed archive that has <rotate> but no flag element, so loading stops partway
    // through the fields.
    const std::string missingFlag = base64(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
        "<ImageTransform class_id=\"0\" tracking_level=\"0\" version=\"0\">\n\t<rotate>1</rotate>\n"
        "</ImageTransform>\n</boost_serialization>\n");
    // Empty text, non-base64 characters, base64 of broken XML and the wrong root element each fail
    // before any field is assigned, so both fields keep their earlier values.
    for (const std::string& text : {std::string(), std::string("!!!!"), base64("<not xml"), wrongRoot}) {
        image_transform value = before;
        EXPECT_FALSE(deserialize_impl(text, value)) << text;
        EXPECT_EQ(value.rotation, before.rotation);
        EXPECT_EQ(value.correct_orientation, before.correct_orientation);
    }
    // Fields read before the failure keep their new values.
    image_transform value = before;
    EXPECT_FALSE(deserialize_impl(missingFlag, value));
    // The <rotate>1</rotate> read before the failure stays as cw90: deserialize_impl does not
    // restore the earlier rotation.
    EXPECT_EQ(value.rotation, rotate::cw90);
}

TEST(PhotoDescArchive, RoundTripKeepsPathAndTransform)
{
    // A path with spaces, an ampersand, angle brackets, quotes and non-ASCII characters must
    // survive XML escaping byte for byte.
    const photo_desc saved("/home/ann/Pictures/Trip & <Friends> \"2024\"/Ünïcode 写真.jpg",
                           image_transform(rotate::cw90, true));
    photo_desc loaded;
    ASSERT_TRUE(deserialize_impl(serialize_impl(saved), loaded));
    EXPECT_EQ(loaded.get_url(), saved.get_url());
    EXPECT_EQ(loaded.get_transform().rotation, rotate::cw90);
    EXPECT_TRUE(loaded.get_transform().correct_orientation);
}

TEST(PhotoDescArchive, BufferIsNotPartOfTheText)
{
    photo_desc inMemory;
    inMemory.setBuffer(boost::make_shared<std::vector<unsigned char>>(10, 1));
    const std::string text = serialize_impl(inMemory);
    // Only the url is written, and it is empty here, so the ten buffer bytes leave no trace in the
    // archive.
    EXPECT_NE(xmlOf(text).find("<url></url>"), std::string::npos) << xmlOf(text);
    photo_desc loaded;
    ASSERT_TRUE(deserialize_impl(text, loaded));
    EXPECT_EQ(loaded.get_url(), "");
    // A null shared pointer tests false, so the loaded object has no buffer at all.
    EXPECT_FALSE(loaded.getBuffer());
}

TEST(PhotoDescArchive, DamagedInnerTransformKeepsTheOldOne)
{
    // The outer archive is well formed, but the <transform> element holds text that cannot be
    // decoded.
    const std::string text = base64(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"19\">\n"
        "<PhotoDesc class_id=\"0\" tracking_level=\"0\" version=\"0\">\n\t<url>new.jpg</url>\n"
        "\t<transform>%%%not base64</transform>\n</PhotoDesc>\n</boost_serialization>\n");
    photo_desc desc("old.jpg", image_transform(rotate::cw180, true));
    // Unlike a failed image_transform load, this load reports success: the url is taken from the
    // archive and the earlier transform is kept.
    EXPECT_TRUE(deserialize_impl(text, desc));
    EXPECT_EQ(desc.get_url(), "new.jpg");
    EXPECT_EQ(desc.get_transform().rotation, rotate::cw180);
    EXPECT_TRUE(desc.get_transform().correct_orientation);

    photo_desc untouched("keep.jpg");
    // Empty text fails, and the url set before the call is left as it was.
    EXPECT_FALSE(deserialize_impl("", untouched));
    EXPECT_EQ(untouched.get_url(), "keep.jpg");
}

TEST(PhotoDescArchive, LoadsArchivesOfBoostLibraryVersion18)
{
    // The fixture path is built by joining string literals with the source-directory macro.
    const std::string text = framory::test::readFile(FRAMORY_TEST_SOURCE_DIR "/fixtures/photo_desc_boost_v18.b64");
    // Guards the fixture: the test must really read an archive of version 18, not one written with
    // the current version.
    ASSERT_NE(xmlOf(text).find("version=\"18\""), std::string::npos);
    photo_desc loaded;
    ASSERT_TRUE(deserialize_impl(text, loaded));
    EXPECT_EQ(loaded.get_url(), "/home/ann/Pictures/Trip & <Friends>/IMG_0001.jpg");
    EXPECT_EQ(loaded.get_transform().rotation, rotate::cw270_turns);
    EXPECT_TRUE(loaded.get_transform().correct_orientation);
}

} // namespace

// Texts from outside: a cut anywhere, and end tags that do not match the
// element or are far longer than any name, fail cleanly instead of aborting
// or reading out of bounds.
TEST(PhotoDescArchive, HostileTextsFailCleanly)
{
    // A real archive's XML, used as the base for every truncation and edit below.
    const std::string xml = xmlOf(serialize_impl(photo_desc("a.jpg", image_transform(rotate::cw90, true))));
    const size_t trailer = xml.rfind("</boost_serialization>");
    ASSERT_NE(trailer, std::string::npos);
    // "</boost_serialization>" is 22 characters long, at trailer through trailer + 21, so only a
    // prefix longer than trailer + 21 holds the whole closing tag and may load; every shorter cut
    // must fail.
    for (size_t length = 0; length < xml.size(); ++length) {
        photo_desc loaded;
        EXPECT_EQ(deserialize_impl(base64(xml.substr(0, length)), loaded), length > trailer + 21) << length;
    }
    const std::string encoded = serialize_impl(photo_desc("a.jpg"));
    // Cuts of the base64 text itself, in steps of three characters and always more than four
    // characters short of the end, must also fail.
    for (size_t length = 0; length + 4 < encoded.size(); length += 3) {
        photo_desc loaded;
        EXPECT_FALSE(deserialize_impl(encoded.substr(0, length), loaded)) << length;
    }

    // Each from string appears in xml, so find succeeds and only its first occurrence is replaced.
    const auto replaced = [&xml](const std::string& from, const std::string& to) {
        std::string text = xml;
        text.replace(text.find(from), from.size(), to);
        return base64(text);
    };
    // A name of 1 << 20 = 1048576 characters, far longer than any element name in the archive.
    const std::string longName(1 << 20, 'u');
    // Mismatched or oversized end tags, an oversized start tag, and duplicated or extra elements
    // after valid ones must all make deserialize_impl return false.
    for (const std::string& text :
         {replaced("</url>", "</uri>"), replaced("</url>", "</urlx>"), replaced("</url>", "</" + longName + ">"),
          replaced("<url>", "<" + longName + ">"), replaced("</PhotoDesc>", "</PhotoDescription>"),
          replaced("</PhotoDesc>", "</" + longName + ">"), replaced("</boost_serialization>", "</boost>"),
          replaced("</boost_serialization>", "</boost_serialization></boost_serialization>"),
          replaced("</PhotoDesc>", "</PhotoDesc><PhotoDesc></PhotoDesc>"), replaced("</url>", "</url></url>")}) {
        photo_desc loaded;
        EXPECT_FALSE(deserialize_impl(text, loaded));
    }
}
