// Tree readers of the paging state, the status part of an answer, a place
// and a hashtag of the top search; the refusal of a non-object shared by
// the record readers.
#include "instagram/tree_access.h"
#include "orvane/ascii_case.h"
#include "orvane/instagram/tree_readers.h"

namespace orvane::instagram {

namespace tree {

// Always throws a nlohmann parse_error with id 114 and byte position 0, and the message names the
// record. That type derives from std::exception, so callers such as the activity-feed reader,
// which catch std::exception, handle it.
void refuseNonObject(const char* recordName)
{
    throw nlohmann::json::parse_error::create(114, 0, std::string("For ") + recordName + " parsing JSON must be an object",
                                              nullptr);
}

} // namespace tree

namespace {

using tree::member;
using tree::present;

// The field is written only for a string value. An absent, null or non-string member leaves it as
// it was, which in a fresh record is none, not an empty string.
void readTextOpt(const nlohmann::json& value, const char* key, boost::optional<std::string>& field)
{
    const nlohmann::json* found = member(value, key);
    if (found && found->is_string())
        field = found->get_ref<const std::string&>();
}

// The decimal text of a 64-bit integer member; empty for any other value.
std::string integerText(const nlohmann::json& value, const char* key)
{
    boost::optional<std::int64_t> number;
    tree::readInt64(value, key, number);
    return number ? std::to_string(*number) : std::string();
}

} // namespace

void from_json(const nlohmann::json& value, PageInfoDescription& out)
{
    // Both cursors stay none unless the answer holds them as strings. A caller can therefore tell
    // "no cursor" apart from an empty one.
    PageInfoDescription pageInfo;
    tree::readBool(value, "has_previous_page", pageInfo.hasPreviousPage);
    tree::readBool(value, "has_next_page", pageInfo.hasNextPage);
    readTextOpt(value, "start_cursor", pageInfo.startCursor);
    readTextOpt(value, "end_cursor", pageInfo.endCursor);
    out = std::move(pageInfo);
}

void from_json(const nlohmann::json& value, StatusDescription& out)
{
    StatusDescription status;
    tree::readText(value, "message", status.message);
    tree::readText(value, "checkpoint_url", status.checkpointUrl);
    tree::readText(value, "redirect_url", status.redirectUrl);
    tree::readText(value, "result", status.result);
    // isOk changes only when "status" is a string, compared case-insensitively. "OK" gives true,
    // "fail" gives false, and an absent status keeps the default.
    if (const nlohmann::json* text = member(value, "status"); text && text->is_string())
        status.isOk = asciiIEquals(text->get_ref<const std::string&>(), "ok");
    // Logged-out state comes from the message alone, case-insensitively. "Login_Required" sets it;
    // any other message leaves the fresh record's default.
    if (asciiIEquals(status.message, "unauthorized") || asciiIEquals(status.message, "login_required"))
        status.isLoggedOut = true;
    tree::readBool(value, "spam", status.isSpam);
    out = std::move(status);
}

void from_json(const nlohmann::json& value, PlaceDescription& out)
{
    tree::requireObject(value, "PlaceDescription");
    PlaceDescription place;
    tree::readText(value, "title", place.title);
    tree::readText(value, "subtitle", place.subtitle);
    // All place coordinates and ids come from the nested "location" object. Without it they keep
    // their defaults, and only title and subtitle are read.
    if (const nlohmann::json* location = present(value, "location")) {
        tree::readDouble(*location, "lng", place.lng);
        tree::readDouble(*location, "lat", place.lat);
        tree::readText(*location, "city", place.city);
        tree::readText(*location, "name", place.name);
        tree::readText(*location, "address", place.address);
        // "pk" wins whenever it is present: {"pk":…, "id":…} reads the "pk" member, and "id" is
        // used only when "pk" is absent.
        tree::readText(*location, present(*location, "pk") ? "pk" : "id", place.id);
        // Read as a 64-bit integer and turned into decimal text. A value of any other type gives
        // "".
        place.facebookPlacesId = integerText(*location, "facebook_places_id");
    }
    out = std::move(place);
}

void from_json(const nlohmann::json& value, TagDescription& out)
{
    tree::requireObject(value, "TagDescription");
    TagDescription tag;
    tree::readText(value, "name", tag.name);
    tree::readText(value, "search_result_subtitle", tag.subtitle);
    tree::readInt64(value, "media_count", tag.mediaCount);
    // Unlike the place id, which is read as text, the tag id must be a 64-bit integer member;
    // otherwise it is "".
    tag.id = integerText(value, "id");
    out = std::move(tag);
}

} // namespace orvane::instagram
