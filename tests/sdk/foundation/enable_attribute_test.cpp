/*
 * Checks that EnableAttribute stores string attributes by key, serializes them as a JSON object
 * whose values carry a _BASE64_ prefix before their encoded text, and reads that text back.
 * Setting an empty value removes the key. Deserializing replaces the whole set, except when the
 * input is empty or damaged.
 */
#include "orvane/enable_attribute.h"

#include "support/log_capture.h"
#include "orvane/base64.h"

#include <gtest/gtest.h>

using orvane::EnableAttribute;

TEST(EnableAttribute, SetGetAndEmptyValueRemoves)
{
    EnableAttribute attributes;
    EXPECT_EQ(attributes.serializeAttributes(), "{}");
    attributes.setAttribute("k", "v");
    EXPECT_EQ(attributes.getAttribute("k"), "v");
    EXPECT_EQ(attributes.serializeAttributes(), R"({"k":"_BASE64_dg=="})");
    attributes.setAttribute("k", "");
    EXPECT_EQ(attributes.getAttribute("k"), "");
    EXPECT_EQ(attributes.serializeAttributes(), "{}");
}

TEST(EnableAttribute, ArbitraryBytesRoundTrip)
{
    std::string everyByte;
    for (int c = 0; c < 256; ++c)
        everyByte += static_cast<char>(c);
    EnableAttribute saved;
    saved.setAttribute("bytes", everyByte);
    saved.setAttribute("name \"quoted\"/\\", "\xff\xfe invalid UTF-8 \xc3");
    // Base64 text with "/" and "+" in it, escaped and read back.
    saved.setAttribute("slashes", "\xff\xff\xff\xfb\xef\xbe");

    EnableAttribute restored;
    restored.setAttribute("stale", "dropped");
    // restored starts with a stale key, so the check at the end proves that deserializing replaces
    // the set rather than merging into it.
    ASSERT_TRUE(restored.deserializeAttributes(saved.serializeAttributes()));
    EXPECT_EQ(restored.getAttribute("bytes"), everyByte);
    EXPECT_EQ(restored.getAttribute("name \"quoted\"/\\"), "\xff\xfe invalid UTF-8 \xc3");
    EXPECT_EQ(restored.getAttribute("slashes"), "\xff\xff\xff\xfb\xef\xbe");
    EXPECT_EQ(restored.getAttribute("stale"), "");
}

TEST(EnableAttribute, DeserializeKeepsAttributesOnEmptyOrDamagedText)
{
    framory::test::AppLogCapture log;
    EnableAttribute attributes;
    attributes.setAttribute("k", "v");

    // Empty text succeeds and leaves the stored attributes alone, so only the two failing calls
    // below leave log records.
    EXPECT_TRUE(attributes.deserializeAttributes(""));
    EXPECT_EQ(attributes.getAttribute("k"), "v");

    const std::string saved = attributes.serializeAttributes();
    EXPECT_FALSE(attributes.deserializeAttributes(saved.substr(0, saved.size() - 1)));
    EXPECT_FALSE(attributes.deserializeAttributes("garbage"));
    EXPECT_EQ(attributes.getAttribute("k"), "v");
    const auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].find("[warning]"), std::string::npos);

    // A value without the _BASE64_ prefix is read verbatim.
    EXPECT_TRUE(attributes.deserializeAttributes(R"({"k":"plain"})"));
    EXPECT_EQ(attributes.getAttribute("k"), "plain");
    EXPECT_TRUE(attributes.deserializeAttributes("{}"));
    EXPECT_EQ(attributes.getAttribute("k"), "");
}
