// The streaming readers of the paging state, a feed answer's posts, places,
// hashtags, the status part and the top-search answer, and the names that
// run them. Paths compare in ASCII without regard to letter case.
#include "instagram/streaming_conversions.h"
#include "instagram/streaming_source.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/page_posts.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/jsmn/parser.h"

namespace orvane::instagram {

namespace {

using jsmn::JsonValue;

// An absent value gives none rather than false; any text that is present is a flag, true only for
// "true" in any letter case, so "1" gives false.
boost::optional<bool> flagOf(const boost::optional<std::string>& value)
{
    if (!value)
        return boost::none;
    return equalsTrue(*value);
}

} // namespace

// Paths are compared whole from root, so only direct members of the source's outermost object set
// a field; for a nested source that is the object being entered, such as a feed's page_info.
bool readPageInfoStream(const StreamSource& source, PageInfoDescription& out)
{
    PageInfoDescription pageInfo;
    jsmn::ParseJsonResponseEx reader(
        [&pageInfo](const std::string& path, const boost::optional<std::string>& value) {
            if (asciiIEquals(path, "root.has_previous_page"))
                pageInfo.hasPreviousPage = flagOf(value);
            else if (asciiIEquals(path, "root.has_next_page"))
                pageInfo.hasNextPage = flagOf(value);
            else if (asciiIEquals(path, "root.start_cursor"))
                pageInfo.startCursor = value;
            else if (asciiIEquals(path, "root.end_cursor"))
                pageInfo.endCursor = value;
        },
        {});
    const bool parsed = source.run(reader);
    // What was read reaches out even when the parse fails and replaces out whole; the returned
    // flag tells the caller whether the parse succeeded.
    out = std::move(pageInfo);
    return parsed;
}

bool parsePageInfo(const char* text, int length, PageInfoDescription& pageInfo)
{
    return readPageInfoStream(StreamSource(text, length), pageInfo);
}

bool parsePageInfoV1(const std::string& text, PageInfoDescription& pageInfo)
{
    return parsePageInfo(text.data(), streamLength(text), pageInfo);
}

// Each object whose path ends in media.edges.node is one candidate post, wherever the feed puts
// its media, and the object under media.page_info fills the paging state. Posts are appended to
// what posts already holds, and kept counts only this call's posts, so kMaxPostsPerPage caps each
// call.
bool parseMediaJson(const char* text, int length, std::vector<InstagramElementDescription>& posts,
                    PageInfoDescription& pageInfo)
{
    std::size_t kept = 0;
    jsmn::ParseJsonResponse reader(
        {}, [&posts, &pageInfo, &reader, &kept, text](const std::string& path, int start, int end) {
            if (asciiIEndsWith(path, "media.edges.node")) {
                // Past the cap, or for a node that is "{}" with only blanks inside, such as "{ \n
                // }", the node is skipped before any record is built.
                if (kept == kMaxPostsPerPage || isEmptyObject(text + start, end - start))
                    return;
                InstagramElementDescription post;
                // The nested source walks the outer reader's tokens for the node. The inner result
                // is not checked, and a record that isPost rejects is dropped without counting
                // against the cap.
                readPostStream(StreamSource(reader, text + start, end - start), post, false, false);
                if (!isPost(post))
                    return;
                posts.push_back(std::move(post));
                ++kept;
            } else if (asciiIEndsWith(path, "media.page_info")) {
                // A later page_info replaces the earlier one whole, since readPageInfoStream
                // overwrites its output.
                readPageInfoStream(StreamSource(reader, text + start, end - start), pageInfo);
            }
        });
    // Only the outer parse decides the result; posts already appended stay in posts when it fails.
    return StreamSource(text, length).run(reader);
}

bool parseMediaJsonV1(const std::string& text, std::vector<InstagramElementDescription>& posts,
                      PageInfoDescription& pageInfo)
{
    return parseMediaJson(text.data(), streamLength(text), posts, pageInfo);
}

// Title and subtitle come from the outermost object and the rest from its location member; pk is
// kept as text in id, and lat and lng go through decimalDouble.
bool readPlaceStream(const StreamSource& source, PlaceDescription& out)
{
    PlaceDescription place;
    jsmn::ParseJsonResponse reader(
        [&place](const std::string& path, const JsonValue& value) {
            if (asciiIEquals(path, "root.title"))
                readStreamText(value, place.title);
            else if (asciiIEquals(path, "root.subtitle"))
                readStreamText(value, place.subtitle);
            else if (asciiIEquals(path, "root.location.pk"))
                readStreamText(value, place.id);
            else if (asciiIEquals(path, "root.location.city"))
                readStreamText(value, place.city);
            else if (asciiIEquals(path, "root.location.name"))
                readStreamText(value, place.name);
            else if (asciiIEquals(path, "root.location.address"))
                readStreamText(value, place.address);
            else if (asciiIEquals(path, "root.location.facebook_places_id"))
                readStreamText(value, place.facebookPlacesId);
            else if (asciiIEquals(path, "root.location.lat"))
                place.lat = decimalDouble(value.text);
            else if (asciiIEquals(path, "root.location.lng"))
                place.lng = decimalDouble(value.text);
        },
        {});
    const bool parsed = source.run(reader);
    out = std::move(place);
    return parsed;
}

bool parsePlaceJson(const char* text, int length, PlaceDescription& place)
{
    return readPlaceStream(StreamSource(text, length), place);
}

bool parsePlaceJson(const std::string& text, PlaceDescription& place)
{
    return parsePlaceJson(text.data(), streamLength(text), place);
}

bool readTagStream(const StreamSource& source, TagDescription& out)
{
    TagDescription tag;
    jsmn::ParseJsonResponse reader(
        [&tag](const std::string& path, const JsonValue& value) {
            if (asciiIEquals(path, "root.media_count"))
                tag.mediaCount = decimalValue<std::int64_t>(value.text);
            else if (asciiIEquals(path, "root.name"))
                readStreamText(value, tag.name);
            else if (asciiIEquals(path, "root.id"))
                readStreamText(value, tag.id);
        },
        {});
    const bool parsed = source.run(reader);
    out = std::move(tag);
    return parsed;
}

bool parseTagJson(const char* text, int length, TagDescription& tag)
{
    return readTagStream(StreamSource(text, length), tag);
}

bool parseTagJson(const std::string& text, TagDescription& tag)
{
    return parseTagJson(text.data(), streamLength(text), tag);
}

// Writes into status itself, not into a fresh record, so a field the answer lacks keeps what
// status held before the call.
bool parseStatusJson(const char* text, int length, StatusDescription& status)
{
    jsmn::ParseJsonResponse reader(
        [&status](const std::string& path, const JsonValue& value) {
            if (asciiIEquals(path, "root.status")) {
                // A null status leaves isOk as it was; any other text sets it, true only for "ok"
                // in any case: "OK" gives true and "fail" gives false.
                if (!value.isNull())
                    status.isOk = asciiIEquals(value.text, "ok");
            } else if (asciiIEquals(path, "root.result")) {
                readStreamText(value, status.result);
            } else if (asciiIEquals(path, "root.message")) {
                readStreamText(value, status.message);
                // Either word, in any letter case, marks the session as logged out, and nothing
                // here clears the flag. A null message keeps the previous text, which is then
                // checked again.
                if (asciiIEquals(status.message, "unauthorized") || asciiIEquals(status.message, "login_required"))
                    status.isLoggedOut = true;
            } else if (asciiIEquals(path, "root.checkpoint_url")) {
                readStreamText(value, status.checkpointUrl);
            } else if (asciiIEquals(path, "root.redirect_url")) {
                readStreamText(value, status.redirectUrl);
            }
        },
        {});
    return StreamSource(text, length).run(reader);
}

bool parseStatusJsonV1(const std::string& text, StatusDescription& status)
{
    return parseStatusJson(text.data(), streamLength(text), status);
}

// Each entered object is matched on its whole path. A place without an id, a tag without a name
// and a user without a username are not kept. Records are appended to the vectors passed in, and
// the inner reads' results are not checked.
bool parseSearhResponseJson(const char* text, int length, std::vector<PlaceDescription>& places,
                            std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags)
{
    jsmn::ParseJsonResponse reader({}, [&, text](const std::string& path, int start, int end) {
        const StreamSource object(reader, text + start, end - start);
        if (asciiIEquals(path, "root.places.place")) {
            PlaceDescription place;
            readPlaceStream(object, place);
            if (!place.id.empty())
                places.push_back(std::move(place));
        } else if (asciiIEquals(path, "root.hashtags.hashtag")) {
            TagDescription tag;
            readTagStream(object, tag);
            if (!tag.name.empty())
                hashtags.push_back(std::move(tag));
        } else if (asciiIEquals(path, "root.users.user")) {
            UserDescription user;
            // The user reader also collects posts; the ones in a search answer are discarded.
            std::vector<InstagramElementDescription> dropped;
            readUserStream(object, user, dropped);
            if (!user.username.empty())
                users.push_back(std::move(user));
        }
    });
    return StreamSource(text, length).run(reader);
}

bool parseSearhResponseJsonV1(const std::string& text, std::vector<PlaceDescription>& places,
                              std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags)
{
    return parseSearhResponseJson(text.data(), streamLength(text), places, users, hashtags);
}

} // namespace orvane::instagram
