/*
 * Checks JsonWriter output in compact and indented modes through a helper that runs a list of
 * writes inside one top-level object. Members come out in call order. JsonObject and JsonArray
 * guards open nested containers that close when the guard leaves scope. escapeJsonString escapes
 * quotes, backslashes, slashes and control characters but leaves UTF-8 and DEL bytes as they are.
 */
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using orvane::details::JsonWriter;

namespace {

std::string written(bool compact, const std::function<void(JsonWriter&)>& fill)
{
    std::ostringstream out;
    {
        // The writer lives in its own block so it is destroyed before str() is read; the expected
        // text includes the closing brace, so the object must be finished by then.
        JsonWriter writer(out, compact);
        fill(writer);
    }
    return out.str();
}

} // namespace

TEST(JsonWriter, WritesMembersCompactAndIndented)
{
    const auto fill = [](JsonWriter& w) {
        w.write("id", "x");
        w.write<int>("first", 6);
        w.write("more", true);
        w.write("name", std::string("n"));
    };
    EXPECT_EQ(written(true, fill), R"({"id":"x","first":6,"more":true,"name":"n"})");
    EXPECT_EQ(written(false, fill), "{\n  \"id\":\"x\",\n  \"first\":6,\n  \"more\":true,\n  \"name\":\"n\"\n}");
    EXPECT_EQ(written(true, [](JsonWriter&) {}), "{}");
    // An empty indented object still gets two newlines between its braces.
    EXPECT_EQ(written(false, [](JsonWriter&) {}), "{\n\n}");
}

TEST(JsonWriter, NestsObjectsAndArrays)
{
    const auto fill = [](JsonWriter& w) {
        {
            // The guard writes the key and keeps the nested object open until the end of the
            // block.
            JsonWriter::JsonObject inner(w, "o");
            w.write("a", 1);
        }
        {
            JsonWriter::JsonArray list(w, "l");
            // Inside an array the key is empty and only the value is written.
            w.write("", "x");
            // This guard is declared last, so it closes first and [2] ends before the outer list.
            JsonWriter::JsonArray nested(w, "");
            w.write("", 2);
        }
        w.write("after", false);
    };
    EXPECT_EQ(written(true, fill), R"({"o":{"a":1},"l":["x",[2]],"after":false})");
    EXPECT_EQ(written(false, fill),
              "{\n  \"o\":\n  {\n    \"a\":1\n  },\n  \"l\":\n  [\n    \"x\",\n    [\n      2\n    ]\n  ],\n"
              "  \"after\":false\n}");
}

TEST(JsonWriter, EscapesKeysAndValues)
{
    EXPECT_EQ(JsonWriter::escapeJsonString("t\tq\"s/b\\n\nr\rf\fb\b"), R"(t\tq\"s\/b\\n\nr\rf\fb\b)");
    EXPECT_EQ(JsonWriter::escapeJsonString(std::string("v\x0b" "u\x1f" "z\0", 6)), R"(v\u000bu\u001fz\u0000)");
    // Bytes from 0x7f up pass through unchanged.
    EXPECT_EQ(JsonWriter::escapeJsonString("caf\xc3\xa9 \x7f"), "caf\xc3\xa9 \x7f");
    EXPECT_EQ(written(true, [](JsonWriter& w) { w.write("k\"ey\\", "v"); }), R"({"k\"ey\\":"v"})");
    // An empty key inside an object still needs its name part to stay JSON.
    EXPECT_EQ(written(true, [](JsonWriter& w) { w.write("", ""); }), R"({"":""})");
}
