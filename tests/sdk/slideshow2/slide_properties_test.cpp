/*
 * Tests the two-layer text form of slide properties. The outer archive holds the ken-burns choice
 * and the photo description as already-serialized strings, and each of those strings is itself a
 * base64-encoded XML archive. Local helpers encode text and build archives by hand. This lets
 * tests feed the readers input the writer never makes: archives missing a member, damaged or
 * truncated text, a wrong root element or signature, and junk after the padding. The readers must
 * report every such failure by returning false rather than throwing. A member missing from an
 * archive leaves the target's existing value alone.
 */
#include "orvane/slideshow2/slide_properties.h"

#include "orvane/base64.h"
#include "orvane/image/photo_desc.h"

#include <gtest/gtest.h>

namespace {

namespace ss = orvane::media::slideshow2;
using orvane::image::image_transform;
using orvane::image::photo_desc;

// Encodes the raw bytes of text, wrapping hand-built XML the same way serialize_impl output is
// wrapped.
std::string base64(const std::string& text)
{
    return orvane::utils::base64_encode(reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<unsigned int>(text.size()));
}

// Undoes the outer encoding so tests can search the XML a writer produced.
std::string decoded(const std::string& text) { return orvane::utils::base64_decode(text); }

// What Boost 1.81's XML archive writer produces around one object element.
std::string archive(const std::string& element, const std::string& members)
{
    // Only element, the root object's tag, and members, its already indented and newline-ended
    // children, vary. The header, signature and attributes are fixed text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"19\">\n<" +
           element + " class_id=\"0\" tracking_level=\"0\" version=\"0\">\n" + members + "</" + element +
           ">\n</boost_serialization>\n\n";
}

TEST(SlideProperties, RoundTripThroughBothLayers)
{
    // The third field is the face-detect text; these tests treat it as opaque and only check that
    // it round-trips.
    const ss::ken_burns_desc choice{"ls_diag_tl_out", "pt_tb_out_1", "0;1;1;0.42;0.31;1"};
    // A path with & and < checks that XML escaping survives both layers.
    photo_desc photo("/home/ann/Pictures/a & <b>.jpg", image_transform(image_transform::rotate::cw90, true));
    // The inner values are serialized first and stored as strings in the outer struct, and then
    // the outer struct is serialized.
    const std::string text =
        ss::serialize_impl(ss::slide_properties_t{ss::serialize_impl(choice), orvane::image::serialize_impl(photo)});
    ASSERT_FALSE(text.empty());
    // The outer text may contain only base64 alphabet characters, so no raw XML leaks through.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);

    // The outer archive: the signature, the object element, members in order.
    const std::string xml = decoded(text);
    EXPECT_NE(xml.find("signature=\"serialization::archive\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<slide-properties class_id=\"0\" tracking_level=\"0\" version=\"0\">"), std::string::npos);
    // Members are written in declaration order, ken-burns before photo-properties.
    EXPECT_LT(xml.find("<ken-burns>"), xml.find("<photo-properties>"));
    EXPECT_NE(xml.find("</boost_serialization>"), std::string::npos);

    // Reading peels one layer at a time: the outer read gives the inner texts, and each of those
    // is then read on its own.
    ss::slide_properties_t read;
    ASSERT_TRUE(ss::deserialize_impl(text, read));
    ss::ken_burns_desc readChoice;
    ASSERT_TRUE(ss::deserialize_impl(read.ken_burns, readChoice));
    EXPECT_EQ(readChoice.landscape, choice.landscape);
    EXPECT_EQ(readChoice.portrait, choice.portrait);
    EXPECT_EQ(readChoice.facedetect, choice.facedetect);
    const std::string inner = decoded(read.ken_burns);
    // The inner ken-burns archive also keeps its members in order: landscape, portrait,
    // facedetect.
    EXPECT_LT(inner.find("<landscape>"), inner.find("<portrait>"));
    EXPECT_LT(inner.find("<portrait>"), inner.find("<facedetect>"));
    photo_desc readPhoto;
    ASSERT_TRUE(orvane::image::deserialize_impl(read.photo_properties, readPhoto));
    EXPECT_EQ(readPhoto.get_url(), photo.get_url());
    EXPECT_EQ(readPhoto.get_transform().rotation, image_transform::rotate::cw90);
}

TEST(SlideProperties, ArchiveWithoutFaceElementStillReads)
{
    // An archive that has only the landscape and portrait members and no facedetect member.
    const std::string old = base64(archive("ken-burns", "\t<landscape>ls_lr_out</landscape>\n"
                                                        "\t<portrait>pt_bt_out_2</portrait>\n"));
    // Preset values show which fields the reader overwrites: the absent facedetect keeps "kept".
    ss::ken_burns_desc choice{"x", "y", "kept"};
    EXPECT_TRUE(ss::deserialize_impl(old, choice));
    EXPECT_EQ(choice.landscape, "ls_lr_out");
    EXPECT_EQ(choice.portrait, "pt_bt_out_2");
    EXPECT_EQ(choice.facedetect, "kept");

    // Boost 1.81 still reads archives written by version 18.
    const std::string v18 = base64(archive("ken-burns", "\t<landscape>ls_tb_out</landscape>\n"
                                                        "\t<portrait>pt_tb_out_1</portrait>\n"
                                                        "\t<facedetect>0;1;0</facedetect>\n"));
    // A default-constructed target shows that facedetect is read whenever the member is present.
    ss::ken_burns_desc fresh;
    EXPECT_TRUE(ss::deserialize_impl(v18, fresh));
    EXPECT_EQ(fresh.facedetect, "0;1;0");
}

TEST(SlideProperties, DamagedTextsFailWithoutThrowing)
{
    const std::string good = ss::serialize_impl(ss::ken_burns_desc{"ls_lr_out", "pt_tb_out_1", ""});
    std::string wrongSignature = decoded(good);
    // Changing the last character of the 22-character signature gives an archive of valid form
    // that the reader must still reject.
    wrongSignature.replace(wrongSignature.find("serialization::archive"), 22, "serialization::archivX");
    struct Case { const char* what; std::string text; };
    // Each case breaks a different step: base64 decoding, XML parsing, the signature, truncation
    // in mid-text, and a root element other than the one the reader expects.
    const Case cases[] = {
        {"empty", ""},
        {"not base64 of xml", "!!!!"},
        {"plain text", base64("hello")},
        {"wrong signature", base64(wrongSignature)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"another root", base64(archive("PhotoDesc", "\t<url>x</url>\n"))},
    };
    for (const Case& c : cases) {
        ss::ken_burns_desc choice;
        ss::slide_properties_t properties;
        // Both the inner reader and the outer reader must reject every case.
        EXPECT_FALSE(ss::deserialize_impl(c.text, choice)) << c.what;
        EXPECT_FALSE(ss::deserialize_impl(c.text, properties)) << c.what;
    }
}

// Boost's reader checks the closing root tag in its destructor, where a
// failure used to terminate the process: a storyboard cut or damaged after
// an object element must just fail to read, in every nested layer.
TEST(SlideProperties, ArchiveEndingBadlyFailsCleanly)
{
    const std::string whole = decoded(ss::serialize_impl(ss::ken_burns_desc{"ls_lr_out", "pt_tb_out_1", "0;0"}));
    // object is the offset just past the closing ken-burns tag; everything after it is replaced by
    // each ending in turn.
    const std::size_t object = whole.find("</ken-burns>") + std::string("</ken-burns>").size();
    // The endings are nothing, a newline, an unclosed root tag, an extra element and a misspelled
    // closing tag; none of them closes the root properly.
    for (const std::string& end : {std::string(), std::string("\n"), std::string("\n</boost_serialization"),
                                   std::string("\n<other/>\n"), std::string("\n</boost_serializatio>\n")}) {
        ss::ken_burns_desc choice;
        EXPECT_FALSE(ss::deserialize_impl(base64(whole.substr(0, object) + end), choice)) << "ending: " << end;
    }

    // The same damage inside the photo description's nested transform archive.
    const std::string transform = decoded(orvane::image::serialize_impl(image_transform(image_transform::rotate::cw90, true)));
    // The transform archive cut just after its object element, so its closing root tag is missing.
    const std::string cut = transform.substr(0, transform.find("</ImageTransform>") + std::string("</ImageTransform>").size());
    // The cut transform is embedded base64-encoded inside an otherwise well-formed photo archive.
    const std::string photoXml = archive("PhotoDesc", "\t<url>a.jpg</url>\n\t<transform>" + base64(cut) + "</transform>\n");
    photo_desc photo;
    EXPECT_TRUE(orvane::image::deserialize_impl(base64(photoXml), photo));   // a damaged transform layer is skipped
    // The url from the outer photo layer is still read even though the nested transform was
    // unreadable.
    EXPECT_EQ(photo.get_url(), "a.jpg");
}

TEST(SlideProperties, TrailingCharactersAfterPaddingAreIgnored)
{
    const std::string good = ss::serialize_impl(ss::ken_burns_desc{"ls_bt_out", "pt_bt_out_1", "0;0"});
    // The test depends on the encoded text ending in padding, so the junk lies clearly after it.
    ASSERT_EQ(good.back(), '=');
    ss::ken_burns_desc choice;
    // Characters after the padding must not affect the read, and the decoded fields must match the
    // original.
    EXPECT_TRUE(ss::deserialize_impl(good + "trailing junk", choice));
    EXPECT_EQ(choice.landscape, "ls_bt_out");
}

} // namespace
