/*
 * Checks KeyValueMap, a string map that iterates in key order, and its flat JSON conversion.
 * keyValueToJson writes one object with escaped strings. jsonToKeyValue flattens nested objects
 * into dotted keys and gives an empty map for invalid or truncated text. A Python run confirms
 * that the written JSON loads with the same keys and values.
 */
#include "orvane/key_value_map.h"

#include "support/hex_text.h"
#include "support/run_process.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

using orvane::KeyValueMap;

namespace {

// Copies the entries in iteration order, so comparisons also check the order.
std::vector<std::pair<std::string, std::string>> entries(const KeyValueMap& map)
{
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& entry : map)
        all.emplace_back(entry.first, entry.second);
    return all;
}

// Bytes 0x00 to 0x1f plus 0x7f, 33 in all, used in a key and in a value below.
std::string allControlBytes()
{
    std::string bytes;
    for (char c = 0; c < 0x20; ++c)
        bytes += c;
    return bytes + "\x7f";
}

} // namespace

TEST(KeyValueMap, ReadsWritesAndIteratesInKeyOrder)
{
    KeyValueMap map;
    EXPECT_TRUE(map.empty());
    map.set("b", "2").set("a", "1").set("c", "");
    // An empty value still counts as present; get gives "" both for it and for a missing key, and
    // only getOptional tells them apart.
    EXPECT_TRUE(map.exist("c"));
    EXPECT_EQ(map.get("c"), "");
    EXPECT_EQ(map.get("none"), "");
    EXPECT_EQ(map.getOptional("none"), boost::none);
    EXPECT_EQ(map.getValueOr("none", "fallback"), "fallback");
    EXPECT_EQ(map.getValueOr("a", "fallback"), "1");

    KeyValueMap other;
    other.set("a", "one").set("d", "4");
    KeyValueMap copy(map);
    // applyFrom overwrites keys the map already has (a becomes one) and adds the others (d).
    copy.applyFrom(other);
    copy.erase("c");
    EXPECT_EQ(entries(copy), (decltype(entries(copy)){{"a", "one"}, {"b", "2"}, {"d", "4"}}));
    EXPECT_EQ(map.get("a"), "1");   // the copy is independent

    for (auto it = copy.begin(); it != copy.end(); it++)
        it->second += "!";
    EXPECT_EQ(copy.get("d"), "4!");

    KeyValueMap moved(std::move(copy));
    EXPECT_EQ(moved.get("b"), "2!");
    copy = map;   // a moved-from map can be assigned to
    EXPECT_EQ(copy.get("b"), "2");
}

TEST(KeyValueMap, ParamIsTrue)
{
    KeyValueMap map;
    // Only TRUE, true or a nonzero integer with or without a sign counts as true; a leading blank,
    // a doubled sign, trailing text and 99999999999 do not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"TRUE", true}, {"true", true}, {"1", true}, {"-3", true}, {"+7", true}, {"0", false}, {"-0", false},
        {"yes", false}, {"", false}, {" 1", false}, {"99999999999", false}, {"+-1", false}, {"1x", false}};
    for (const auto& [value, expected] : cases) {
        map.set("k", value);
        EXPECT_EQ(map.paramIsTrue("k"), expected) << value;
    }
    EXPECT_FALSE(map.paramIsTrue("absent"));
}

TEST(KeyValueJson, WritesFlatEscapedJsonAndReadsItBack)
{
    KeyValueMap map;
    map.set("b", "2").set("a", "x\"y/z");
    const std::string text = orvane::keyValueToJson(map);
    // Keys come out sorted, and "/" is written as "\/" along with the escaped quote.
    EXPECT_EQ(text, R"({"a":"x\"y\/z","b":"2"})");
    EXPECT_EQ(entries(orvane::jsonToKeyValue(text)), entries(map));
    EXPECT_EQ(orvane::keyValueToJson(KeyValueMap()), "{}");
}

TEST(KeyValueJson, ReadsValuesUnderTheirPaths)
{
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(entries(orvane::jsonToKeyValue(R"({"a":{"b":"c"},"n":12,"t":true,"z":null})")),
              (Entries{{"a.b", "c"}, {"n", "12"}, {"t", "true"}, {"z", "null"}}));
    // Array items all land on the same key, so the last one, 2, is kept.
    EXPECT_EQ(entries(orvane::jsonToKeyValue(R"({"a":[1,2]})")), (Entries{{"a", "2"}}));
    EXPECT_EQ(entries(orvane::jsonToKeyValue(R"(["x"])")), (Entries{{".root", "x"}}));
    EXPECT_TRUE(orvane::jsonToKeyValue("not json").empty());
    EXPECT_TRUE(orvane::jsonToKeyValue("").empty());
    EXPECT_TRUE(orvane::jsonToKeyValue(R"({"a":"1")").empty());
}

TEST(KeyValueJson, PythonLoadsWhatWeWrite)
{
    KeyValueMap map;
    map.set("quote\"key", "back\\slash\"quote")
        .set("ctl" + allControlBytes(), "v" + allControlBytes())
        .set("path/key", "a/b")
        .set("", "empty key")
        .set("\xc3\xa9t\xc3\xa9", "\xf0\x9f\x98\x80 \\u0041")
        .set("k", "");
    const std::string text = orvane::keyValueToJson(map);

    // Python prints every member as hex key, blank, hex value, in key order.
    const auto python = framory::test::runProcess(
        {"python3", "-c",
         "import json,sys\n"
         "for k, v in sorted(json.loads(sys.stdin.read()).items(), key=lambda kv: kv[0].encode()):\n"
         "    print(k.encode().hex(), v.encode().hex())\n"},
        text);
    ASSERT_EQ(python.exitCode, 0) << python.errors << text;
    std::string expected;
    // Built from the map's own iteration, so the match also checks that Python's sort by UTF-8
    // bytes gives the map's key order.
    for (const auto& [key, value] : map)
        expected += framory::test::hex(key) + " " + framory::test::hex(value) + "\n";
    EXPECT_EQ(python.output, expected);

    EXPECT_EQ(entries(orvane::jsonToKeyValue(text)), entries(map));
}
