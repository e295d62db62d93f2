// The photo-service client's readers of answers and pages: the tree readers
// through their text forms, the settings document, the challenge type, the
// logout test, the page extractors and parameters, and the caption tags.
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/caption_tags.h"
#include "orvane/instagram/error_classifiers.h"
#include "orvane/instagram/internal_settings.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram/tree_readers.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvane::instagram;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    return 0;
}

namespace {

// Every record reader over every value of the tree: a refusal is the only
// exception they may throw.
template <typename Record>
void readEach(const nlohmann::json& value)
{
    Record record;
    try {
        from_json(value, record);
    } catch (const nlohmann::json::parse_error& error) {
        if (error.id != 114)
            __builtin_trap();
    }
}

void readAll(const nlohmann::json& value, int depth)
{
    readEach<InstagramElementDescription>(value);
    readEach<UserDescription>(value);
    readEach<std::vector<UserDescription>>(value);
    readEach<std::vector<InstagramElementDescription>>(value);
    readEach<CommentDescription>(value);
    readEach<PlaceDescription>(value);
    readEach<TagDescription>(value);
    readEach<PageInfoDescription>(value);
    readEach<StatusDescription>(value);
    readEach<InstagramStoryElementDescription>(value);
    readEach<ActivityFeedDescription>(value);
    readEach<ProfileInfoDescription>(value);
    if (depth < 4 && value.is_structured()) {
        for (const auto& element : value)
            readAll(element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        readAll(nlohmann::json::parse(text), 0);
    } catch (const nlohmann::json::parse_error&) {
        // Not JSON: the text forms below refuse it the same way.
    }
    try {
        InstagramElementDescription post;
        parseElementJson(text, post, true, true);
        UserDescription user;
        parseUserJson(text, user);
        PageInfoDescription paging;
        parsePageInfo(text, paging);
        StatusDescription status;
        parseStatusJson(text, status);
        InternalSettigns::createFromJson(text)->getLikesQuery();
    } catch (const nlohmann::json::parse_error&) {
    }
    parseChallengeType(text);
    isLogoutJson(text);

    extractWindowSharedDataJson(text);
    extractMediaFromHtml(text);
    extractViewerJson(text);
    getIGCsrf(text);
    getIGGis(text);
    extractTags(text);
    extractUsers(text);
    return 0;
}
