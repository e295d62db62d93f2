// Arbitrary text as a source object and as a source page: the page reader
// and the source-name reader must end cleanly whatever they are given; an
// id the file-name check lets through (the text itself, or a post's id)
// stays one element of a path and is whole UTF-8.
#include "orvane/encoding.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/fetch_helpers.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/parse_process_texts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void requireSafeWhenAccepted(const std::string& id)
{
    if (!orvane::instagram2::isSafePostId(id))
        return;
    bool safe = id != "." && id != ".." && id.front() != '.' && id.find('/') == std::string::npos &&
                id.find('\0') == std::string::npos && orvane::wstring_to_utf8(orvane::utf8_to_wstring(id)) == id;
    for (const unsigned char c : id)
        safe = safe && c > 0x20 && c != 0x7F;
    if (!safe)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool hosts = [] {
        orvane::instagram::ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
        return true;
    }();
    (void)hosts;
    const std::string text(reinterpret_cast<const char*>(data), size);
    requireSafeWhenAccepted(text);
    for (const auto type : {orvane::instagram2::Subscription::User, orvane::instagram2::Subscription::Tag,
                            orvane::instagram2::Subscription::Location}) {
        std::vector<orvane::instagram::InstagramElementDescription> posts;
        orvane::instagram2::PageInfo page;
        orvane::instagram2::SubscripriptionInfo info;
        info.type = type;
        try {
            orvane::instagram2::parse_json_response2(text, posts, page, info);
            for (const auto& post : posts)
                requireSafeWhenAccepted(post.id);
        } catch (const std::exception&) {
            // The post reader may refuse a node: a clean refusal.
        }
    }
    orvane::instagram2::Subscription::Type type = orvane::instagram2::Subscription::Unresolved;
    try {
        orvane::instagram2::parseUserName(text, type);
    } catch (const std::exception&) {
        // A regex engine that gives up (complexity) reports it.
    }
    std::string path;
    orvane::instagram2::checkUrlAndHost(text, path);
    return 0;
}
