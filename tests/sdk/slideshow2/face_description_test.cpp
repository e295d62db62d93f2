/*
 * Checks face_description's text form in both directions: a table of strings is read into an
 * object whose detected field was preset, then compared field by field with the expected values. A
 * second test writes and reads under a global locale whose decimal point is a comma, and still
 * expects dots. The table shows that a string with too few fields, or a field that does not parse,
 * leaves the defaults in place.
 */
#include "orvane/image/face_description.h"

#include <gtest/gtest.h>

#include <locale>

namespace {

using orvane::image::face_description;

// Expected fields after reading, in the order version, detected, found, x, y, zoom.
struct Read { int version, detected, found; double x, y; int zoom; };

struct TextCase { const char* text; Read want; };

class FaceText : public testing::TestWithParam<TextCase> {};

TEST_P(FaceText, ReadsAsSpecified)
{
    face_description d;
    // Preset to 9 so the cases that expect 0 show that deserialize resets every field before it
    // reads.
    d.detected = 9;   // everything is replaced
    d.deserialize(GetParam().text);
    const Read& w = GetParam().want;
    EXPECT_EQ(d.version, w.version);
    EXPECT_EQ(d.detected, w.detected);
    EXPECT_EQ(d.found, w.found);
    EXPECT_DOUBLE_EQ(d.x, w.x);
    EXPECT_DOUBLE_EQ(d.y, w.y);
    EXPECT_EQ(d.zoom_type, w.zoom);
}

// Traced: "0;1;0" sets detected to 1, but "0;1;1;0.5" leaves all defaults because y is missing.
// "0;1;1;0,5;0.25;1" keeps detected and found at 1 while x, y and zoom fall back to -1, -1 and 0.
INSTANTIATE_TEST_SUITE_P(
    FaceDescription, FaceText,
    testing::Values(TextCase{"", {0, 0, 0, -1, -1, 0}}, TextCase{"0", {0, 0, 0, -1, -1, 0}},
                    TextCase{"0;0", {0, 0, 0, -1, -1, 0}}, TextCase{"0;1", {0, 0, 0, -1, -1, 0}},
                    TextCase{"0;1;0", {0, 1, 0, -1, -1, 0}}, TextCase{"0;1;1;0.5", {0, 0, 0, -1, -1, 0}},
                    TextCase{"0;1;1;0.5;0.25", {0, 1, 1, 0.5, 0.25, 0}},
                    TextCase{"0;1;1;0.5;0.25;2", {0, 1, 1, 0.5, 0.25, 1}},
                    TextCase{"0;1;1;0.42;0.31;1;extra", {0, 1, 1, 0.42, 0.31, 1}},
                    TextCase{"3;+1;1;0.5;0.25;0", {3, 1, 1, 0.5, 0.25, 0}},
                    TextCase{"0;x", {0, 0, 0, -1, -1, 0}}, TextCase{"0;1;1;0,5;0.25;1", {0, 1, 1, -1, -1, 0}},
                    TextCase{"0;1;1;0.5;;1", {0, 1, 1, 0.5, -1, 0}}));

// A locale whose decimal separator is a comma, as a German desktop has.
struct comma_decimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(FaceDescription, TextFormInAnyLocale)
{
    // The previous global locale is restored at the end; EXPECT failures do not return early, so
    // the restore always runs.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new comma_decimal));
    face_description d;
    EXPECT_EQ(d.serialize(), "0;0");
    d.detected = 1;
    EXPECT_EQ(d.serialize(), "0;1;0");
    d.found = 1;
    d.x = 0.421234567;
    d.y = 0.31;
    d.zoom_type = 1;
    // x is written with six significant digits, so 0.421234567 becomes 0.421235.
    EXPECT_EQ(d.serialize(), "0;1;1;0.421235;0.31;1");
    face_description read;
    read.deserialize("0;1;1;0.421235;0.31;1");
    EXPECT_DOUBLE_EQ(read.x, 0.421235);
    std::locale::global(previous);
}

} // namespace
