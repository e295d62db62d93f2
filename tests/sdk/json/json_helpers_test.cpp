/*
 * Checks the JSON helpers against small parsed documents. exists and the tryGet family treat
 * absent, null and mistyped members as missing instead of throwing. iterate_recursive walks
 * objects and arrays parent first, and its callback decides whether to descend. tryParse turns bad
 * or over-deep text into null and logs a warning. Each test builds its own document, and the two
 * tryParse tests capture the application log while they run.
 */
#include "orvane/json.h"

#include "support/log_capture.h"

#include <boost/function.hpp>
#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

namespace json = orvane::json;

TEST(JsonHelpers, ExistsAndTryGetTolerateMissingAndMistyped)
{
    // The document holds a string, a number, a null and an array with a null element, so each
    // helper meets present, mistyped, null and absent values.
    const auto value = nlohmann::json::parse(R"({"s":"text","n":5,"z":null,"o":{"a":[1,null]}})");
    EXPECT_TRUE(json::exists(value, "s"));
    // A member holding null counts as absent, just like a missing key.
    EXPECT_FALSE(json::exists(value, "z"));
    EXPECT_FALSE(json::exists(value, "missing"));
    // A key lookup on an array root is false; "0" is not taken as an index.
    EXPECT_FALSE(json::exists(nlohmann::json::array({1}), "0"));

    using Pointer = nlohmann::json::json_pointer;
    EXPECT_TRUE(json::exists(value, Pointer("/o/a/0")));
    // Pointers follow the same rule: /o/a/1 is a null element, /o/a/7 is out of range, /o/a/x is
    // not an index and /s/deeper passes through a string, and all four give false without
    // throwing.
    EXPECT_FALSE(json::exists(value, Pointer("/o/a/1")));
    EXPECT_FALSE(json::exists(value, Pointer("/o/a/7")));
    EXPECT_FALSE(json::exists(value, Pointer("/o/a/x")));
    EXPECT_FALSE(json::exists(value, Pointer("/s/deeper")));

    EXPECT_EQ(json::tryGet(value, "s", "fallback"), "text");
    // The read type follows the fallback, so a string fallback against the number 5 returns the
    // fallback, while the int fallback on the last line yields 5.
    EXPECT_EQ(json::tryGet(value, "n", "fallback"), "fallback");
    EXPECT_EQ(json::tryGet(value, "z", std::string("fallback")), "fallback");
    EXPECT_EQ(json::tryGet(value, "missing", "fallback"), "fallback");
    // A root that is not an object also gives the fallback.
    EXPECT_EQ(json::tryGet(nlohmann::json("text"), "s", "fallback"), "fallback");
    EXPECT_EQ(json::tryGet(value, "n", 0), 5);
}

TEST(JsonHelpers, OptionalReadsKeepOrFillTheirTarget)
{
    const auto value = nlohmann::json::parse(R"({"s":"text","n":5,"f":2.5,"z":null})");
    // tryGetOpt gives an empty optional for a wrong type, a missing key or an array root.
    EXPECT_EQ(json::tryGetOpt<std::string>(value, "s"), std::string("text"));
    EXPECT_FALSE(json::tryGetOpt<std::string>(value, "n"));
    EXPECT_EQ(json::tryGetOpt<int>(value, "n"), 5);
    EXPECT_FALSE(json::tryGetOpt<int>(value, "s"));
    EXPECT_FALSE(json::tryGetOpt<int>(value, "missing"));
    EXPECT_FALSE(json::tryGetOpt<int>(nlohmann::json::array({5}), "0"));

    // The out-parameter overload assigns only on a successful read: the mistyped, null and
    // non-object reads leave "kept" in place, and only the read of "s" replaces it.
    boost::optional<std::string> text = std::string("kept");
    json::tryGet<std::string>(value, "n", text);
    json::tryGet<std::string>(value, "z", text);
    json::tryGet<std::string>(nlohmann::json("s"), "s", text);
    EXPECT_EQ(text, std::string("kept"));
    json::tryGet<std::string>(value, "s", text);
    EXPECT_EQ(text, std::string("text"));

    // An empty optional is filled on success, with the read type taken from the optional.
    boost::optional<double> number;
    json::tryGet(value, "f", number);
    EXPECT_EQ(number, 2.5);
}

TEST(JsonHelpers, IterateRecursiveVisitsInOrder)
{
    // The text lists c before a, but visited starts with a because nlohmann::json keeps object
    // keys sorted by default. Each parent comes before its children, and an array element is
    // reported with an empty key.
    const auto value = nlohmann::json::parse(R"({"c":[2],"a":{"b":1}})");
    std::vector<std::string> visited;
    json::iterate_recursive(value, [&](const std::string& key, const nlohmann::json& element) {
        visited.push_back(key + "=" + element.dump());
        return true;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{R"(a={"b":1})", "b=1", "c=[2]", "=2"}));

    std::vector<std::string> shallow;
    // This overload starts at the given depth, 3, and children are one deeper. Returning false for
    // "a" skips b, and returning true for "c" visits its element at depth 4.
    json::iterate_recursive(value, 3, [&](const std::string& key, int depth, const nlohmann::json&) {
        shallow.push_back(key + std::to_string(depth));
        return key == "c";
    });
    EXPECT_EQ(shallow, (std::vector<std::string>{"a3", "c3", "4"}));

    // An empty callback throws bad_function_call once there is an element to visit; a scalar root
    // has none, so an empty callback is never called.
    EXPECT_THROW(json::iterate_recursive(value, boost::function<bool(const std::string&, const nlohmann::json&)>()),
                 boost::bad_function_call);
    EXPECT_NO_THROW(json::iterate_recursive(nlohmann::json(1), {}));
}

TEST(JsonHelpers, TryParseLogsAndGivesNull)
{
    framory::test::AppLogCapture log;
    EXPECT_EQ(json::tryParse(R"({"a":1})")["a"], 1);
    // Malformed text yields null instead of throwing, and the first captured record must contain
    // the warning prefix.
    EXPECT_TRUE(json::tryParse("{").is_null());
    const auto records = log.records();
    ASSERT_FALSE(records.empty());
    EXPECT_NE(records[0].find("[warning] Cannot parse json. Error : "), std::string::npos) << records[0];
}

TEST(JsonHelpers, DeepDocumentsAreDamagedOnes)
{
    framory::test::AppLogCapture log;
    // nested(n) gives n opening then n closing brackets, so nested(2) is "[[]]".
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 512 levels still parse into an outer array of one element; every deeper input tested is
    // rejected as null.
    EXPECT_EQ(json::tryParse(nested(512)).size(), 1u);
    for (size_t depth : {513u, 100'000u, 1'000'000u})
        EXPECT_TRUE(json::tryParse(nested(depth)).is_null()) << depth;

    // A tree built in code may be deeper than any parsed one: the walk stops
    // at the limit instead of exhausting the stack.
    nlohmann::json deep = nlohmann::json::array();
    // Each pass wraps the previous array in a new one, 100000 levels in all.
    for (int i = 0; i < 100'000; ++i)
        deep = nlohmann::json::array({std::move(deep)});
    int deepest = 0;
    json::iterate_recursive(deep, 0, [&](const std::string&, int depth, const nlohmann::json&) {
        deepest = std::max(deepest, depth);
        return true;
    });
    // Starting at depth 0, no element deeper than 511 is reported, so the walk covers 512 levels,
    // the same limit the parser keeps.
    EXPECT_EQ(deepest, 511);
}
