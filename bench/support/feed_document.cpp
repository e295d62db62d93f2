/*
 * Builds synthetic photo-feed JSON text of a requested size for benchmarks, a reshaped source
 * object from it, and the caption byte count a reader should report. feedDocument joins post
 * strings (carousel children from member), sourceObjectDocument reparses that text, and
 * feedCaptionBytes walks a parsed edge object.
 */
#include "support/feed_document.h"

#include <nlohmann/json.hpp>

namespace framory::bench {

namespace {

// A carousel child's id and file name are its parent's id followed by "_<i>".
std::string member(int i, const std::string& id)
{
    return R"({"node":{"__typename":"GraphImage","id":")" + id + "_" + std::to_string(i) +
        R"(","shortcode":"Cm)" + std::to_string(i) + R"(","dimensions":{"height":1350,"width":1080},)"
        R"("display_url":"https:\/\/scontent.example.net\/v\/t51.2885-15\/)" + id + "_" + std::to_string(i) +
        R"(_n.jpg","is_video":false}})";
}

std::string post(int i)
{
    // Post i gets id 3000000000000000000 + i; the long long keeps the sum out of int range.
    const std::string id = std::to_string(3000000000000000000LL + i);
    // Posts 9, 19, 29 and so on are carousels: the last of each ten.
    const bool carousel = i % 10 == 9;
    std::string text = R"({"node":{"__typename":")" + std::string(carousel ? "GraphSidecar" : "GraphImage") +
        R"(","id":")" + id + R"(","shortcode":"Cx)" + std::to_string(i) +
        R"(AbC","dimensions":{"height":1080,"width":1080},)"
        R"("display_url":"https:\/\/scontent.example.net\/v\/t51.2885-15\/)" + id +
        R"(_n.jpg?stp=dst-jpg_e35&_nc_ht=scontent.example.net&_nc_cat=1",)"
        R"("edge_media_to_caption":{"edges":[{"node":{"text":"Sunset at the beach \ud83c\udf05 #travel #sea\n)"
        R"(Zweite Zeile mit \u00e4\u00f6\u00fc and a \"quote\""}},{"node":{"text":"@friend.name second part"}}]},)"
        R"("taken_at_timestamp":)" + std::to_string(1700000000 + i) +
        R"(,"is_video":false,"edge_liked_by":{"count":)" + std::to_string(i * 7) +
        R"(},"edge_media_to_comment":{"count":)" + std::to_string(i % 13) +
        R"(},"location":{"id":"2134)" + std::to_string(i % 50) + R"(","has_public_page":true,"name":"Beach )" +
        std::to_string(i % 50) + R"(","slug":"beach"},"accessibility_caption":"Photo by someone on a beach.",)"
        R"("owner":{"id":"123456","username":"traveller"},"thumbnail_resources":[)"
        R"({"src":"https:\/\/scontent.example.net\/s150x150\/)" + id + R"(.jpg","config_width":150,"config_height":150},)"
        R"({"src":"https:\/\/scontent.example.net\/s320x320\/)" + id + R"(.jpg","config_width":320,"config_height":320},)"
        R"({"src":"https:\/\/scontent.example.net\/s640x640\/)" + id + R"(.jpg","config_width":640,"config_height":640}])";
    // The children go in before the final braces, which close the post and its "node" wrapper.
    if (carousel)
        text += R"(,"edge_sidecar_to_children":{"edges":[)" + member(1, id) + "," + member(2, id) + "," +
            member(3, id) + "]}";
    return text + "}}";
}

} // namespace

std::string feedDocument(std::size_t bytes)
{
    std::string text = R"({"data":{"user":{"id":"123456","username":"traveller","edge_owner_to_timeline_media":{)"
                       R"("count":100000,"page_info":{"has_next_page":true,"end_cursor":"QVFDc2xhbXBsZQ=="},"edges":[)";
    // The suffix comes after the loop, so the result is always longer than `bytes`; a request no
    // larger than the header yields no posts.
    for (int i = 0; text.size() < bytes; ++i)
        text += (i ? "," : "") + post(i);
    return text + R"(]}}},"status":"ok"})";
}

std::string sourceObjectDocument(std::size_t bytes)
{
    const nlohmann::json feed = nlohmann::json::parse(feedDocument(bytes));
    nlohmann::json source = feed.at("data").at("user");
    const nlohmann::json& edge = source.at("edge_owner_to_timeline_media");
    nlohmann::json nodes = nlohmann::json::array();
    for (const auto& item : edge.at("edges"))
        nodes.push_back(item.at("node"));
    source["media"] = {{"count", edge.at("count")}, {"page_info", edge.at("page_info")}, {"nodes", nodes}};
    // Erasing the old edge leaves only the "media" form.
    source.erase("edge_owner_to_timeline_media");
    return source.dump();
}

std::size_t feedCaptionBytes(const nlohmann::json& edgeObject)
{
    std::size_t bytes = 0;
    for (const auto& edge : edgeObject.at("edges")) {
        const auto& parts = edge.at("node").at("edge_media_to_caption").at("edges");
        for (const auto& part : parts)
            bytes += part.at("node").at("text").get_ref<const std::string&>().size();
        // One line feed between parts: captions of 10 and 5 bytes count 16. A post with no caption
        // edges adds nothing, and size() - 1 never wraps.
        bytes += parts.empty() ? 0 : parts.size() - 1;
    }
    return bytes;
}

} // namespace framory::bench
