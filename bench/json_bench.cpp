// ParseJsonResponse over a 5 MB document shaped like a photo-service answer
// (a page of posts), against nlohmann's SAX parser doing the same work: both
// stream the text, decode every string and pick the captions by where they
// stand; both must find the same objects and caption bytes.
#include "orvane/jsmn/parser.h"
#include "support/bench_support.h"

#include <boost/algorithm/string/predicate.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string post(int i)
{
    const std::string id = std::to_string(3000000000000000000LL + i);
    return R"({"node":{"__typename":"GraphImage","id":")" + id + R"(","shortcode":"Cx)" + std::to_string(i) +
        R"(AbC","dimensions":{"height":1080,"width":1080},)"
        R"("display_url":"https:\/\/scontent.example.net\/v\/t51.2885-15\/)" + id +
        R"(_n.jpg?stp=dst-jpg_e35&_nc_ht=scontent.example.net&_nc_cat=1",)"
        R"("edge_media_to_caption":{"edges":[{"node":{"text":"Sunset at the beach \ud83c\udf05 #travel #sea\n)"
        R"(Zweite Zeile mit \u00e4\u00f6\u00fc and a \"quote\""}}]},)"
        R"("taken_at_timestamp":)" + std::to_string(1700000000 + i) +
        R"(,"is_video":false,"edge_liked_by":{"count":)" + std::to_string(i * 7) +
        R"(},"location":null,"accessibility_caption":"Photo by someone on a beach.",)"
        R"("owner":{"id":"123456","username":"traveller"},"thumbnail_resources":[)"
        R"({"src":"https:\/\/scontent.example.net\/s150x150\/)" + id + R"(.jpg","config_width":150,"config_height":150},)"
        R"({"src":"https:\/\/scontent.example.net\/s320x320\/)" + id + R"(.jpg","config_width":320,"config_height":320},)"
        R"({"src":"https:\/\/scontent.example.net\/s640x640\/)" + id + R"(.jpg","config_width":640,"config_height":640}]}})";
}

std::string document(size_t bytes)
{
    std::string text = R"({"data":{"user":{"id":"123456","username":"traveller","edge_owner_to_timeline_media":{)"
                       R"("count":100000,"page_info":{"has_next_page":true,"end_cursor":"QVFDc2xhbXBsZQ=="},"edges":[)";
    for (int i = 0; text.size() < bytes; ++i)
        text += (i ? "," : "") + post(i);
    return text + R"(]}}},"status":"ok"})";
}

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
    const std::string text = document(5 << 20);

    // A reader as the record readers use it: each value found by its path.
    size_t captions = 0, objects = 0;
    CaptionSax sax;
    const auto timings = framory::bench::bestOfAlternating(
        [&] {
            captions = objects = 0;
            orvane::jsmn::ParseJsonResponse reader(
                [&](const std::string& path, const orvane::jsmn::JsonValue& value) {
                    if (boost::algorithm::iends_with(path, ".node.text"))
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
        });

    framory::bench::requireSame("objects", std::to_string(objects), std::to_string(sax.objects));
    framory::bench::requireSame("caption bytes", std::to_string(captions), std::to_string(sax.captions));
    std::printf("%zu bytes, %zu objects, %zu caption bytes\n", text.size(), objects, captions);
    framory::bench::report("json", timings.ours, timings.peer);
}
