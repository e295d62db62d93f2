#include "orvane/jsmn/parser.h"

#include "support/hex_text.h"
#include "support/run_process.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

namespace jsmn = orvane::jsmn;
using framory::test::hex;
using framory::test::runProcess;

namespace {

// Python walks its own decoding of each document with the same path rules:
// "O path" per object, "S path value" per string, "P path text" per
// primitive (numbers as written); all texts in hex. Lone surrogates, which
// Python keeps, are compared as U+FFFD.
const char* const pythonEvents = R"PY(
import json, sys
class Obj(list): pass
class Raw(str): pass
def hx(s): return s.encode('utf-8').hex()
def clean(s): return ''.join('\ufffd' if 0xD800 <= ord(c) <= 0xDFFF else c for c in s)
def walk(v, stack, cur, out):
    path = '.'.join(stack) + '.' + cur
    if isinstance(v, Obj):
        out.append('O ' + hx(path))
        stack.append(cur)
        for k, x in v: walk(x, stack, clean(k), out)
        stack.pop()
    elif isinstance(v, list):
        for x in v: walk(x, stack, cur, out)
    elif isinstance(v, Raw): out.append('P %s %s' % (hx(path), hx(v)))
    elif isinstance(v, str): out.append('S %s %s' % (hx(path), hx(clean(v))))
    else: out.append('P %s %s' % (hx(path), hx({True: 'true', False: 'false', None: 'null'}[v])))
for line in sys.stdin:
    out = []
    walk(json.loads(bytes.fromhex(line.strip()).decode('utf-8'), object_pairs_hook=Obj,
                    parse_int=Raw, parse_float=Raw), [], 'root', out)
    print('\n'.join(out + ['END']))
)PY";

std::string ourEvents(const std::string& document)
{
    std::ostringstream out;
    jsmn::ParseJsonResponse reader(
        [&](const std::string& path, const jsmn::JsonValue& value) {
            out << (value.isString ? "S " : "P ") << hex(path) << ' ' << hex(value.text) << '\n';
        },
        [&](const std::string& path, int, int) { out << "O " << hex(path) << '\n'; });
    EXPECT_TRUE(reader.parse(document)) << document;
    out << "END\n";
    return out.str();
}

const std::vector<std::string> corpus = {
    R"({"status":"ok","count":3})",
    R"({"a":"l1\nl2\t\/","b":"\\n","c":"q\"q","d":"\b\f\r","e":"x\u00e9y","f":"\ud83d\ude00"})",
    R"({"lone":"\ud800","low":"\udc00x","then":"\ud800\ud83d\ude00","nul":"\u0000z","u":"\\u0041","HEX":"\u00C9\u00e9"})",
    R"({"k\"ey":1,"\u00e9":2,"a\\b":{"c":3},"s\/":"\uD83D\uDE00!"})",
    R"({"a":{"b":{"c":[1,{"d":[[2,3],[]]},{}]}},"e":[],"f":{}})",
    R"({"n":[0,-1,1.5,-2.5e-3,1E10,123456789012345678901234567890]})",
    R"({"t":true,"f":false,"z":null,"s":"null","T":"true"})",
    R"([1,"two",{"three":3},[{"four":[4]}]])",
    " \n\t{ \"a\" : [ 1 , 2 ] ,\"b\":{ } }\r\n",
    "{\"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87\":\"\xd0\xb7\xd0\xbd\xd0\xb0\xd1\x87 \xf0\x9f\x98\x80\"}",
    R"({"a":1,"a":2})",
    R"({"":{"b":1},"c":2})",
    "{}",
    "[]",
    "[[]]",
    "[{}]",
    R"("just text")",
    "12",
};

} // namespace

TEST(JsmnParser, EventsMatchPythonJson)
{
    std::string input, ours;
    for (const auto& document : corpus) {
        input += hex(document) + "\n";
        ours += ourEvents(document);
    }
    const auto python = runProcess({"python3", "-c", pythonEvents}, input);
    ASSERT_EQ(python.exitCode, 0) << python.errors;
    EXPECT_EQ(ours, python.output);
}

TEST(JsmnParser, RejectsTruncatedAndUnbalancedText)
{
    for (const auto& document : corpus) {
        const auto first = document.find_first_not_of(" \t\r\n");
        if (document[first] != '{' && document[first] != '[')
            continue;
        const auto complete = document.find_last_not_of(" \t\r\n") + 1;
        for (size_t length = 0; length < complete; ++length) {
            int events = 0;
            jsmn::ParseJsonResponse reader([&](const std::string&, const jsmn::JsonValue&) { ++events; },
                                           [&](const std::string&, int, int) { ++events; });
            EXPECT_FALSE(reader.parse(document.substr(0, length))) << document.substr(0, length);
            EXPECT_EQ(events, 0);
        }
    }
    for (const std::string bad : {"   ", "}", "{}}", "[1,2}", R"({"a":"\x"})", R"({"a":"\u12"})", "{\"a\":\x01}"}) {
        jsmn::ParseJsonResponse reader({}, {});
        EXPECT_FALSE(reader.parse(bad)) << bad;
    }
}

TEST(JsmnParser, SurvivesDamagedText)
{
    // Every corpus document with one byte replaced by a structural one:
    // whatever the reader makes of it, it stays inside the text.
    for (const auto& document : corpus) {
        for (size_t at = 0; at < document.size(); ++at) {
            for (const char replacement : std::string("{}[]\":,\\u\0", 10)) {
                std::string damaged = document;
                damaged[at] = replacement;
                const int size = static_cast<int>(damaged.size());
                jsmn::ParseJsonResponse reader({}, [&](const std::string&, int start, int end) {
                    EXPECT_TRUE(start >= 0 && start < end && end <= size) << damaged;
                });
                reader.parse(damaged);
            }
        }
    }
}

namespace {

// Records every raw event of the walk.
struct EventRecorder : jsmn::ParserBase {
    std::vector<std::string> events;
    void onStartArrayElement() override { events.push_back("[elem"); }
    void onEndArrayElement() override { events.push_back("elem]"); }
    void onPrimitive(std::string& text) override { events.push_back("prim " + text); }
    void onString(std::string& text) override { events.push_back("str " + text); }
    void onStartObject(int start, int end) override
    {
        events.push_back("{ " + std::to_string(start) + " " + std::to_string(end));
    }
    void onEndObject() override { events.push_back("}"); }
    void onStartKey() override { events.push_back("[key"); }
    void onEndKey() override { events.push_back("key]"); }
    void onStartValue() override { events.push_back("[value"); }
    void onEndValue() override { events.push_back("value]"); }
    void onStartArray() override { events.push_back("["); }
    void onEndArray() override { events.push_back("]"); }
};

} // namespace

TEST(JsmnParser, WalksTokensInDocumentOrder)
{
    EventRecorder recorder;
    const std::string text = R"({"a":[1,"x"]})";
    ASSERT_TRUE(recorder.parse(text));
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"{ 0 13", "[key", "str a", "key]", "[value", "[", "[elem", "prim 1", "elem]",
                                        "[elem", "str x", "elem]", "]", "value]", "}"}));

    // A document as deep as the nesting limit allows.
    const std::string deep = std::string(512, '[') + std::string(512, ']');
    EventRecorder deepRecorder;
    EXPECT_TRUE(deepRecorder.parse(deep));
    EXPECT_EQ(deepRecorder.events.size(), 4u * 512 - 2);
}

TEST(JsmnParser, ReportsObjectRangesAndPaths)
{
    const std::string text = R"({"status":"ok","a":[{"b":1},{"b":2}],"o":{"p":null}})";
    std::vector<std::string> objects, elements;
    jsmn::ParseJsonResponse reader(
        [&](const std::string& path, const jsmn::JsonValue& value) { elements.push_back(path + "=" + value.text); },
        [&](const std::string& path, int start, int end) {
            objects.push_back(path + " " + text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        });
    ASSERT_TRUE(reader.parse(text));
    EXPECT_EQ(objects, (std::vector<std::string>{".root " + text, R"(root.a {"b":1})", R"(root.a {"b":2})",
                                                 R"(root.o {"p":null})"}));
    EXPECT_EQ(elements, (std::vector<std::string>{"root.status=ok", "root.a.b=1", "root.a.b=2", "root.o.p=null"}));

    // The same reader reads a second document from a clean path.
    elements.clear();
    ASSERT_TRUE(reader.parse(R"({"x":1})"));
    EXPECT_EQ(elements, std::vector<std::string>{"root.x=1"});
}

// A reader started on an object from another reader's object event walks
// that reader's tokens: it must raise what a reader of the object's own
// text raises, offsets included, at every depth.
TEST(JsmnParser, NestedWalkRaisesWhatTheObjectsOwnTextRaises)
{
    const std::vector<std::string> documents = {
        R"({"a":{"b":[{"c":1},{"d":"x\u00e9\"y"}],"e":{}},"f":[[{"g":null}]],"h":word,"i":{"j":{"k":{"l":true}}}})",
        R"([{"edge_x_media":{"edges":[{"node":{"id":"1","owner":{"id":"2"}}}]}}, {"z": -1.5e3}])",
        std::string("{\"a\":{\"b\":1}}\0{\"ignored\":{}}", 28),
        // Lenient jsmn: a stray word makes the inner object's member count
        // reach past its "}"; the nested walk stops at the brace all the same.
        R"({"a":{"b":{ 0 "id": "1", "c": {"d": 2}}}, "status": "ok", "e": {"f": [1]}})",
    };
    struct Recorder {
        std::vector<std::string> events;
        jsmn::ParseJsonResponse reader;
        Recorder()
            : reader([this](const std::string& path, const jsmn::JsonValue& value) {
                         events.push_back(path + "=" + value.text + (value.isString ? " s" : " p"));
                     },
                     [this](const std::string& path, int start, int end) {
                         events.push_back(path + " {" + std::to_string(start) + "," + std::to_string(end));
                     })
        {
        }
    };
    for (const std::string& document : documents) {
        int objects = 0;
        std::function<void(const jsmn::ParserBase&, const char*, int, int, int)> compare =
            [&](const jsmn::ParserBase& outer, const char* text, int start, int end, int depth) {
                ++objects;
                Recorder nested;
                Recorder own;
                ASSERT_TRUE(nested.reader.parseNested(outer));
                ASSERT_TRUE(own.reader.parse(text + start, end - start));
                EXPECT_EQ(nested.events, own.events) << document.substr(static_cast<size_t>(text - document.data()));
                if (depth > 0)
                    return;
                // One level further down, from the nested reader itself.
                jsmn::ParseJsonResponse inner({}, [&](const std::string&, int innerStart, int innerEnd) {
                    compare(inner, text + start, innerStart, innerEnd, depth + 1);
                });
                inner.parseNested(outer);
            };
        jsmn::ParseJsonResponse outer({}, [&](const std::string&, int start, int end) {
            compare(outer, document.data(), start, end, 0);
        });
        ASSERT_TRUE(outer.parse(document.data(), static_cast<int>(document.size())));
        EXPECT_GE(objects, 3) << document;
    }

    // Outside an object event there is nothing to walk.
    jsmn::ParseJsonResponse idle({}, {});
    Recorder nested;
    EXPECT_FALSE(nested.reader.parseNested(idle));
    EXPECT_TRUE(nested.events.empty());
}

TEST(JsmnParser, IndexModeNamesArrayPositions)
{
    struct IndexReader : jsmn::ParserSax {
        IndexReader() : ParserSax(true) {}
        std::vector<std::string> paths;
        void onElement(const std::string& path, const jsmn::JsonValue&) override { paths.push_back(path); }
    } reader;
    ASSERT_TRUE(reader.parse(R"({"a":[{"b":1},{"b":2}],"c":[5,6]})"));
    EXPECT_EQ(reader.paths, (std::vector<std::string>{"root.a[0].b", "root.a[1].b", "root.c[0]", "root.c[1]"}));
    IndexReader bare;
    ASSERT_TRUE(bare.parse("[1,2]"));
    EXPECT_EQ(bare.paths, (std::vector<std::string>{".root[0]", ".root[1]"}));
}

TEST(JsmnParser, ExReaderTellsNullFromText)
{
    std::vector<std::pair<std::string, boost::optional<std::string>>> seen;
    jsmn::ParseJsonResponseEx reader(
        [&](const std::string& path, const boost::optional<std::string>& value) { seen.emplace_back(path, value); }, {});
    ASSERT_TRUE(reader.parse(R"({"a":null,"b":"null","c":NULL,"d":3})"));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].second);
    EXPECT_EQ(seen[1].second, std::string("null"));
    EXPECT_FALSE(seen[2].second);
    EXPECT_EQ(seen[3].second, std::string("3"));
}

TEST(JsmnParser, HandlerExceptionPropagatesOnce)
{
    int calls = 0;
    jsmn::ParseJsonResponse reader(
        [&](const std::string&, const jsmn::JsonValue&) {
            ++calls;
            throw std::runtime_error("handler");
        },
        {});
    EXPECT_THROW(reader.parse(R"({"a":"x","b":"y"})"), std::runtime_error);
    EXPECT_EQ(calls, 1);
}

TEST(JsmnValues, ReadsBooleanAndNullTexts)
{
    EXPECT_TRUE((jsmn::JsonValue{"NULL", false}.isNull()));
    EXPECT_FALSE((jsmn::JsonValue{"null", true}.isNull()));
    EXPECT_FALSE((jsmn::JsonValue{"true", true}.isTrue()));
    EXPECT_FALSE((jsmn::JsonValue{"true", true}.isFalse()));
    EXPECT_TRUE((jsmn::JsonValue{"False", false}.isFalse()));

    const std::vector<std::pair<std::string, boost::optional<bool>>> cases = {
        {"TRUE", true}, {"1", true}, {"False", false}, {"0", false}, {"yes", boost::none}, {"", boost::none}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(jsmn::boolValue(text), expected) << text;
    EXPECT_EQ(jsmn::boolValue(boost::optional<std::string>()), boost::none);
}

// Hostile depth: a nesting limit checked while tokenizing, every thousand
// tokens or so, so a deep document fails before jsmn's closing brackets
// grow quadratic. Brackets inside strings do not count; the limit holds
// for every token, also where a text climbs back out between two looks.
TEST(JsmnParser, NestingLimit)
{
    const auto nested = [](size_t depth, const std::string& inner = "1") {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    const auto repeated = [](const std::string& item, int times) {
        std::string list = "[" + item;
        for (int i = 1; i < times; ++i)
            list += "," + item;
        return list + "]";
    };
    std::string shallow;   // 999 elements of two tokens before a deep one
    for (int i = 0; i < 999; ++i)
        shallow += "[1],";
    const struct {
        std::string text;
        bool parses;
    } cases[] = {
        {repeated(nested(300), 10), true},
        {"[" + shallow + nested(511) + "]", true},
        {repeated(nested(600), 5), false},
        // past the first look at the depth, one level too deep
        {"[" + shallow + nested(512) + "]", false},
        {nested(512), true},
        {"{\"a\":" + nested(511) + "}", true},
        {nested(500, "\"" + std::string(1000, '[') + "\\\"\""), true},
        {nested(513), false},
        {nested(100'000), false},
        {nested(1'000'000), false},
        {std::string(1'000'000, '{'), false},
    };
    for (const auto& c : cases) {
        int values = 0;
        jsmn::ParseJsonResponse reader([&](const std::string&, const jsmn::JsonValue&) { ++values; }, {});
        EXPECT_EQ(reader.parse(c.text), c.parses) << c.text.size();
        if (!c.parses) {
            EXPECT_EQ(values, 0) << "no event of a refused text";
        }
    }
}

// One reader over texts of growing token density and size: the token
// buffer grows past its first guess and is reused, and each parse sees only
// its own text.
TEST(JsmnParser, ReusedReaderGrowsItsTokensForDenseTexts)
{
    int values = 0;
    jsmn::ParseJsonResponse reader([&](const std::string&, const jsmn::JsonValue&) { ++values; }, {});
    for (const int items : {1, 5000, 20, 50000, 3}) {
        std::string text = "[";
        for (int i = 0; i < items; ++i)
            text += (i ? ",{\"k\":[1,2]}" : "{\"k\":[1,2]}");
        text += "]";
        values = 0;
        ASSERT_TRUE(reader.parse(text)) << items;
        EXPECT_EQ(values, 2 * items) << items;
    }
    EXPECT_FALSE(reader.parse("[1,2"));
}

// Readers made one after another take over the token buffer of the last
// one; a reader that lives across others keeps its own. Each sees only its
// own text.
TEST(JsmnParser, ReadersOneAfterAnotherSeeOnlyTheirOwnText)
{
    const auto dense = [](int items) {
        std::string text = "[";
        for (int i = 0; i < items; ++i)
            text += (i ? ",{\"k\":[1,2]}" : "{\"k\":[1,2]}");
        return text + "]";
    };
    int outerValues = 0;
    jsmn::ParseJsonResponse outer([&](const std::string&, const jsmn::JsonValue&) { ++outerValues; }, {});
    ASSERT_TRUE(outer.parse(dense(30)));
    for (const int items : {50000, 1, 20000, 3}) {
        int values = 0;
        jsmn::ParseJsonResponse reader([&](const std::string&, const jsmn::JsonValue&) { ++values; }, {});
        ASSERT_TRUE(reader.parse(dense(items))) << items;
        EXPECT_EQ(values, 2 * items) << items;
        EXPECT_FALSE(reader.parse("[1,2")) << items;
    }
    outerValues = 0;
    ASSERT_TRUE(outer.parse(dense(7)));
    EXPECT_EQ(outerValues, 14);
}

// Strings are scanned for escapes and bytes beyond ASCII several bytes at
// a time: each special sequence decodes the same wherever it falls in the
// run of plain bytes before it.
TEST(JsmnParser, DecodesSpecialSequencesAtEveryOffset)
{
    struct Case {
        const char* written;
        const char* decoded;
    };
    const Case cases[] = {
        {"\\n", "\n"},
        {"\\\\", "\\"},
        {"\\u00e9", "\xc3\xa9"},
        {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
        {"\xc3\xa9", "\xc3\xa9"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\xff", ""},           // not UTF-8: left out
        {"\xe2\x82", ""},       // a sequence cut short
        {"\x7f", "\x7f"},       // the last ASCII byte is plain
    };
    for (const Case& c : cases) {
        for (size_t before = 0; before <= 17; ++before) {
            const std::string plain(before, 'a');
            const std::string text = "{\"s\":\"" + plain + c.written + plain + "\"}";
            std::string value;
            jsmn::ParseJsonResponse reader([&](const std::string&, const jsmn::JsonValue& v) { value = v.text; }, {});
            ASSERT_TRUE(reader.parse(text)) << hex(text);
            EXPECT_EQ(hex(value), hex(plain + c.decoded + plain)) << hex(text);
        }
    }
}

// Millions of tiny values would take ten times their text in tokens: a text
// past the token limit is refused, and a reader used for it reads the next
// text as before.
TEST(JsmnParser, RefusesATextOfMoreTokensThanTheLimit)
{
    // "[0,0,...,0]"
    const auto zeros = [](std::size_t count) {
        std::string text(2 * count + 1, ',');
        text.front() = '[';
        for (std::size_t i = 1; i < text.size(); i += 2)
            text[i] = '0';
        text.back() = ']';
        return text;
    };
    int values = 0;
    jsmn::ParseJsonResponse reader([&](const std::string&, const jsmn::JsonValue&) { ++values; }, {});
    EXPECT_FALSE(reader.parse(zeros(3500000)));
    EXPECT_EQ(values, 0);
    EXPECT_TRUE(reader.parse(zeros(1000)));
    EXPECT_EQ(values, 1000);
}
