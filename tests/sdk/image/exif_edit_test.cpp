/*
 * Tests ExifEdit, which loads a JPEG, takes up to six text tags through its setters and writes the
 * result either into a byte vector or back onto a path. Every test follows the same order:
 * loadJpeg, then setters, then writeJpeg. The results are read back through exiftool's JSON
 * output, through libexif's entry fields, and as segment lists from segmentsOf, so that each
 * segment other than EXIF can be checked unchanged. The cases cover caption texts, the byte layout
 * of each tag, files without EXIF, repeated setters, odd and broken segment layouts, empty and
 * missing files, and an EXIF block too large for one segment.
 */
#include "orvane/image/exif_edit.h"

#include "image/jpeg_segments.h"
#include "tagged_jpeg_fixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <boost/filesystem/operations.hpp>

#include <memory>
#include <stdexcept>

using orvane::image::ExifEdit;
using namespace framory::test;

namespace {

// One parameter of TaggedByExiftool; tag() spreads these three texts over the six tags.
struct PostTexts {
    std::string caption;
    std::string author;
    std::string hashtags;
};

// gtest prints the parameter with this when a case fails; the hashtags are left out of the
// printout.
void PrintTo(const PostTexts& texts, std::ostream* os)
{
    *os << '"' << texts.caption << "\" by \"" << texts.author << '"';
}

// The caption fills both ImageDescription and the comment, and the author fills both Artist and
// XpAuthor, which is why the expected JSON in the test repeats those texts.
void tag(ExifEdit& edit, const PostTexts& texts)
{
    edit.setArtist(texts.author);
    edit.setImageDescription(texts.caption);
    edit.setComment(texts.caption);
    edit.setXpAuthor(texts.author);
    edit.setXpComment("https://example.com/p/Bx1");
    edit.setXPKeywords(texts.hashtags);
}

nlohmann::json exifTags(const std::string& path)
{
    // -j gives a JSON array with one object per file, -G1 prefixes each name with its IFD group,
    // and -a keeps duplicate tags so that a doubled entry would show up in the comparison.
    // SourceFile is the file name and no tag, so it is removed before the object is compared.
    auto tags = nlohmann::json::parse(peer({"exiftool", "-j", "-G1", "-a", "-EXIF:all", path}))[0];
    tags.erase("SourceFile");
    return tags;
}

class TaggedByExiftool : public testing::TestWithParam<PostTexts> {};

TEST_P(TaggedByExiftool, ReadsExactlyTheSixTagsAndKeepsEveryOtherSegment)
{
    TempDir dir;
    const std::string path = makeTaggedJpeg(dir, "photo.jpg");
    // Adds an XMP segment to the fixture so that the file holds a segment which the EXIF write
    // must carry over untouched.
    peer({"exiftool", "-q", "-overwrite_original", "-XMP:Title=kept as it is", path});
    const std::string before = readFile(path);

    ExifEdit edit;
    edit.loadJpeg(path);
    tag(edit, GetParam());
    ASSERT_TRUE(edit.writeJpeg(path));

    const nlohmann::json expected = {
        {"IFD0:ImageDescription", GetParam().caption}, {"IFD0:Artist", GetParam().author},
        {"IFD0:XPComment", "https://example.com/p/Bx1"}, {"IFD0:XPAuthor", GetParam().author},
        {"IFD0:XPKeywords", GetParam().hashtags},      {"ExifIFD:UserComment", GetParam().caption}};
    // Equality of the whole object also fails if any seventh EXIF tag is left in the file.
    EXPECT_EQ(exifTags(path), expected);

    // segmentsOf runs on the file read before the write and on the file as it now stands;
    // withoutExif is applied to both, so every other segment must match in content and order.
    const std::vector<Segment> oldSegments = segmentsOf(before), newSegments = segmentsOf(readFile(path));
    EXPECT_EQ(withoutExif(newSegments), withoutExif(oldSegments));
    // The EXIF APP1 is replaced where it stood.
    const auto exifAt = [](const std::vector<Segment>& s) { return std::find_if(s.begin(), s.end(), isExifSegment) - s.begin(); };
    // The offset of the first EXIF segment in each list; equal offsets mean the new block took the
    // old one's place and did not move to the front.
    EXPECT_EQ(exifAt(newSegments), exifAt(oldSegments));
}

INSTANTIATE_TEST_SUITE_P(Captions, TaggedByExiftool, testing::Values(
    PostTexts{"Sunset over the bay", "Jane Doe", "#sunset #bay"},
    PostTexts{"Caf\xC3\xA9 \xCE\xA9mega \xE2\x80\x94 na\xC3\xAFve", "J\xC3\xBCrgen", "#caf\xC3\xA9"},
    // exiftool reads the XP tags as UCS-2, so emoji stay in the other tags
    // here; their UTF-16 surrogate pairs are checked in EntryFields.
    PostTexts{"Party \xF0\x9F\x8E\x89\xF0\x9F\x98\x80 time", "\xE5\xB1\xB1\xE7\x94\xB0", "#\xE6\x97\x85"},
    PostTexts{"", "", ""}));

TEST(ExifEdit, NewExifGoesRightAfterSoiWhenTheFileHasNone)
{
    TempDir dir;
    const std::string path = makeJpeg(dir, "plain.jpg");
    const std::vector<Segment> before = segmentsOf(readFile(path));
    // The fixture's second segment is APP0, so the test starts from a file with no APP1 at index
    // 1.
    ASSERT_EQ(before[1].marker, 0xE0);

    ExifEdit edit;
    edit.loadJpeg(path);
    tag(edit, {"caption", "author", "#tags"});
    ASSERT_TRUE(edit.writeJpeg(path));

    std::vector<Segment> after = segmentsOf(readFile(path));
    // Exactly one segment is added, and it is the EXIF at index 1; once it is erased, the list
    // must equal the original.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(isExifSegment(after[1]));
    after.erase(after.begin() + 1);
    EXPECT_EQ(after, before);
    EXPECT_EQ(exifTags(path)["IFD0:Artist"], "author");
}

// The entry fields that readers depend on, looked at through libexif.
struct EntryCase {
    // Pointer to the ExifEdit setter under test, called as (edit.*setter)(text).
    void (ExifEdit::*setter)(const std::string&);
    std::string text;
    ExifIfd ifd;
    ExifTag tag;
    ExifFormat format;
    // The expected raw entry bytes; their length is also the expected component count, since each
    // format here uses one-byte components.
    std::string data;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << exif_tag_get_name_in_ifd(c.tag, c.ifd) << " = ";
    testing::internal::UniversalPrint(c.text, os);
}

class EntryFields : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryFields, FollowTheTagTable)
{
    TempDir dir;
    ExifEdit edit;
    edit.loadJpeg(makeJpeg(dir, "plain.jpg"));
    (edit.*GetParam().setter)(GetParam().text);
    const std::vector<unsigned char> bytes = edit.writeJpeg();

    const std::unique_ptr<JPEGData, decltype(&jpeg_data_unref)> jpeg(jpeg_data_new(), &jpeg_data_unref);
    // jpeg_data_load_data returns 1 on success; the EXIF is then found by libexif's own segment
    // parsing, not by ExifEdit's.
    ASSERT_EQ(jpeg_data_load_data(jpeg.get(), bytes.data(), static_cast<unsigned int>(bytes.size())), 1);
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(jpeg_data_get_exif_data(jpeg.get()), &exif_data_unref);
    ASSERT_NE(exif, nullptr);
    const ExifEntry* entry = exif_content_get_entry(exif->ifd[GetParam().ifd], GetParam().tag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->format, GetParam().format);
    // For ASCII the count equals the text length with no terminating zero, for example 2 for "ab".
    EXPECT_EQ(entry->components, GetParam().data.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data), entry->size), GetParam().data);
}

// UserComment data is the eight-byte UNICODE\0 header followed by UTF-16 units: 10 bytes for one
// unit and 12 for a surrogate pair. XP tags hold two bytes per unit. A byte that is not valid
// UTF-8, such as 0xFF, is dropped, so "a\xFF" "b" comes out like "ab". Artist and ImageDescription
// keep the UTF-8 bytes as they were given.
INSTANTIATE_TEST_SUITE_P(Tags, EntryFields, testing::Values(
    EntryCase{&ExifEdit::setComment, "\xCE\xA9", EXIF_IFD_EXIF, EXIF_TAG_USER_COMMENT, EXIF_FORMAT_UNDEFINED,
              std::string("UNICODE\0\x03\xA9", 10)},
    EntryCase{&ExifEdit::setComment, "\xF0\x9F\x98\x80", EXIF_IFD_EXIF, EXIF_TAG_USER_COMMENT,
              EXIF_FORMAT_UNDEFINED, std::string("UNICODE\0\xD8\x3D\xDE\x00", 12)},
    EntryCase{&ExifEdit::setXpAuthor, "ab", EXIF_IFD_0, EXIF_TAG_XP_AUTHOR, EXIF_FORMAT_BYTE, std::string("a\0b\0", 4)},
    EntryCase{&ExifEdit::setXpComment, "ab", EXIF_IFD_0, EXIF_TAG_XP_COMMENT, EXIF_FORMAT_UNDEFINED, std::string("a\0b\0", 4)},
    EntryCase{&ExifEdit::setXPKeywords, "a\xFF" "b", EXIF_IFD_0, EXIF_TAG_XP_KEYWORDS, EXIF_FORMAT_BYTE, std::string("a\0b\0", 4)},
    EntryCase{&ExifEdit::setXPKeywords, "#\xF0\x9F\x8E\x89", EXIF_IFD_0, EXIF_TAG_XP_KEYWORDS, EXIF_FORMAT_BYTE,
              std::string("#\0\x3C\xD8\x89\xDF", 6)},
    EntryCase{&ExifEdit::setArtist, "ab", EXIF_IFD_0, EXIF_TAG_ARTIST, EXIF_FORMAT_ASCII, "ab"},
    EntryCase{&ExifEdit::setImageDescription, "\xC3\xA9", EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, EXIF_FORMAT_ASCII,
              "\xC3\xA9"}));

TEST(ExifEdit, SettingATagAgainReplacesItsText)
{
    TempDir dir;
    const std::string path = makeJpeg(dir, "plain.jpg");
    ExifEdit edit;
    edit.loadJpeg(path);
    edit.setArtist("first");
    edit.setXpAuthor("first");
    edit.setArtist("second");
    edit.setXpAuthor("second");
    ASSERT_TRUE(edit.writeJpeg(path));
    // Only two tags may be present, so a second setter call must replace the entry and not add
    // another one next to it.
    EXPECT_EQ(exifTags(path), (nlohmann::json{{"IFD0:Artist", "second"}, {"IFD0:XPAuthor", "second"}}));
}

// Layouts the segment reader must take apart and put back whole.
TEST(ExifEdit, WritesBackFillBytesAsOneAndAFileWithoutEoiWhole)
{
    TempDir dir;
    const std::string jpeg = readFile(makeJpeg(dir, "plain.jpg"));
    const std::vector<Segment> segments = segmentsOf(jpeg);
    // Six fill bytes before the first DQT, and the EOI cut off.
    std::string damaged = jpeg.substr(0, jpeg.size() - 2);
    // The insertion offset is taken from jpeg, which still holds all its bytes ahead of the DQT,
    // so the same offset is valid in damaged.
    damaged.insert(jpeg.find("\xFF\xDB"), std::string(6, '\xFF'));

    ExifEdit edit;
    // The in-memory overload of loadJpeg is used so that the damaged bytes never go through a
    // file.
    edit.loadJpeg(reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size());
    const std::vector<unsigned char> written = edit.writeJpeg();
    std::vector<Segment> result = segmentsOf(std::string(written.begin(), written.end()));

    std::vector<Segment> expected = segments;
    // The written file must parse back to the original segments, except that the last segment
    // lacks the two EOI bytes that were cut off.
    expected.back().bytes.resize(expected.back().bytes.size() - 2);
    EXPECT_EQ(withoutExif(result), expected);
}

TEST(ExifEdit, BrokenLayoutsAreRefusedAndTheFileIsLeftAsItWas)
{
    TempDir dir;
    const std::string jpeg = readFile(makeJpeg(dir, "plain.jpg"));
    const std::size_t dqt = jpeg.find("\xFF\xDB");
    std::string shortLength = jpeg;
    shortLength[dqt + 2] = 0;
    shortLength[dqt + 3] = 1;   // a length below its own two bytes
    std::string strayBytes = jpeg;
    strayBytes.insert(dqt, "junk");
    // Cases: cut 20 bytes into the DQT, a DQT length of 1, four stray bytes before the DQT, cut
    // just before the DQT, and text that is no JPEG.
    const std::string cases[] = {jpeg.substr(0, dqt + 20), shortLength, strayBytes, jpeg.substr(0, dqt),
                                 "not a jpeg at all"};
    for (const std::string& broken : cases) {
        const std::string path = dir.file("broken.jpg");
        writeFile(path, broken);
        ExifEdit edit;
        EXPECT_THROW(
            try { edit.loadJpeg(path); } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Can't load jpeg");
                throw;
            },
            std::runtime_error);
        // A setter after a failed load must not throw; both write forms then produce nothing, and
        // the path form returns false without touching the file.
        edit.setArtist("someone");
        EXPECT_TRUE(edit.writeJpeg().empty());
        EXPECT_FALSE(edit.writeJpeg(path));
        EXPECT_EQ(readFile(path), broken);
    }
}

TEST(ExifEdit, EmptyOrMissingFileLoadsNothingAndWritesNothing)
{
    TempDir dir;
    const std::string empty = dir.file("empty.jpg");
    writeFile(empty, "");
    ExifEdit edit;
    // Unlike a broken file, an empty file loads without throwing but still writes nothing, and the
    // file stays at zero bytes.
    EXPECT_NO_THROW(edit.loadJpeg(empty));
    EXPECT_TRUE(edit.writeJpeg().empty());
    EXPECT_FALSE(edit.writeJpeg(empty));
    EXPECT_EQ(boost::filesystem::file_size(empty), 0u);

    const std::string missing = dir.file("folder/missing.jpg");
    try {
        edit.loadJpeg(missing);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid file");
    }
    // The failed load must not create the missing folder.
    EXPECT_FALSE(boost::filesystem::exists(dir.file("folder")));
}

TEST(ExifEdit, ExifTooLargeForOneSegmentLeavesTheFileAsItWas)
{
    TempDir dir;
    const std::string path = makeJpeg(dir, "plain.jpg");
    const std::string before = readFile(path);
    ExifEdit edit;
    edit.loadJpeg(path);
    // A JPEG segment's length field is 16 bits and counts its own two bytes, so a payload holds at
    // most 65533 bytes; the test expects this comment to need more than that, so the write fails
    // and the file stays as it was.
    edit.setComment(std::string(40000, 'x'));
    EXPECT_FALSE(edit.writeJpeg(path));
    EXPECT_EQ(readFile(path), before);
}

} // namespace
