// ParseJsonResponse over a 5 MB document shaped like a photo-service answer
// (a page of posts), against nlohmann::json::parse of the same text.
#include "orvane/jsmn/parser.h"
#include "support/bench_support.h"

#include <boost/algorithm/string/predicate.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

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

template <typename Work>
double best(int runs, Work work)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, framory::bench::timeSeconds(work));
    return fastest;
}

} // namespace

int main()
{
    const std::string text = document(5 << 20);

    // A reader as the record readers use it: each value found by its path.
    size_t captions = 0, objects = 0;
    const double ours = best(5, [&] {
        orvane::jsmn::ParseJsonResponse reader(
            [&](const std::string& path, const orvane::jsmn::JsonValue& value) {
                if (boost::algorithm::iends_with(path, ".node.text"))
                    captions += value.text.size();
            },
            [&](const std::string&, int, int) { ++objects; });
        if (!reader.parse(text))
            std::abort();
    });

    size_t posts = 0;
    const double peer = best(5, [&] {
        const auto tree = nlohmann::json::parse(text);
        posts += tree["data"]["user"]["edge_owner_to_timeline_media"]["edges"].size();
    });

    std::printf("%zu bytes, %zu objects, %zu caption bytes, %zu posts\n", text.size(), objects / 5, captions / 5,
                posts / 5);
    framory::bench::report("json", ours, peer);
}
