// ParseJsonResponse over a 5 MB document shaped like a photo-service answer
// (a page of posts), against nlohmann's SAX parser doing the same work: both
// stream the text, decode every string and pick the captions by where they
// stand; both must find the same objects and caption bytes.
#include "orvane/ascii_case.h"
#include "orvane/jsmn/parser.h"
#include "support/bench_support.h"
#include "support/feed_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A parse takes tens of milliseconds: more rounds than the default three, so
// that one scheduler hiccup on a shared machine decides neither side.
constexpr int kRounds = 15;

// The peer: keeps the key each object or array stands under, as the path
// of our reader does, and sums the texts of the "text" members of "node"s.
struct CaptionSax : nlohmann::json_sax<nlohmann::json> {
    size_t captions = 0, objects = 0;
    std::vector<std::string> keys;   // the key each open object or array stands under
    std::string current = "root";

    bool open()
    {
        keys.push_back(current);
        return true;
    }
    bool close()
    {
        current = keys.back();
        keys.pop_back();
        return true;
    }
    bool start_object(std::size_t) override
    {
        ++objects;
        return open();
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override
    {
        current = name;
        return true;
    }
    bool string(string_t& value) override
    {
        if (current == "text" && !keys.empty() && keys.back() == "node")
            captions += value.size();
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

} // namespace

int main()
{
    const std::string text = framory::bench::feedDocument(5 << 20);

    // A reader as the record readers use it: each value found by its path
    // (compared as they compare it, ASCII letters in either case).
    size_t captions = 0, objects = 0;
    CaptionSax sax;
    const auto timings = framory::bench::bestOfAlternating(
        [&] {
            captions = objects = 0;
            orvane::jsmn::ParseJsonResponse reader(
                [&](const std::string& path, const orvane::jsmn::JsonValue& value) {
                    if (orvane::asciiIEndsWith(path, ".node.text"))
                        captions += value.text.size();
                },
                [&](const std::string&, int, int) { ++objects; });
            if (!reader.parse(text))
                std::abort();
        },
        [&] {
            sax = CaptionSax();
            if (!nlohmann::json::sax_parse(text, &sax))
                std::abort();
        },
        kRounds);

    framory::bench::requireSame("objects", std::to_string(objects), std::to_string(sax.objects));
    framory::bench::requireSame("caption bytes", std::to_string(captions), std::to_string(sax.captions));
    std::printf("%zu bytes, %zu objects, %zu caption bytes\n", text.size(), objects, captions);
    framory::bench::report("json", timings.ours, timings.peer);
}
