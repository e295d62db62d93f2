// Cutting JSON objects and parameters out of a small hand-written page, the
// request signature against md5sum, and every cut object against python3's
// JSON reader.
#include "orvane/instagram/page_extractors.h"
#include "support/run_process.h"

#include <gtest/gtest.h>

using namespace orvane::instagram;
using framory::test::runProcess;

namespace {

// A profile page as the service's web client gets it: shared data with
// braces and quotes inside strings, an additional-data call, a viewer that
// is null followed by a later object with a user name.
const std::string kPage = R"(<!DOCTYPE html><html><head><script type="text/javascript">
window._sharedData = {"config":{"csrf_token" : "tok1","viewer": null},"rollout_hash":"r1",
"entry_data":{"ProfilePage":[{"logging_page_id":"p","graphql":{"user":{"username":"u",
"biography":"a } brace, a { brace and a \"quote\" \\","edge_owner_to_timeline_media":{"count":1,
"edges":[{"node":{"shortcode_media":null,"id":"1","location":{"id":"7","name":"Oslo"}}}]}}}}]},
"hashtag": [ {"name":"sun"}, {"name":"sea"} ],"LocationsPage": 5,"other":{"username":"someone"},
"form_data":{"email":"e@x"},"data": "text","location_info" :{"lat":1}};</script>
<script>window.__additionalDataLoaded('/p/abc/',{"graphql":{"shortcode_media":{"id":"2","caption":"}{"}}});</script>
<script>var rhx = {   "rhx_gis" :"g1"};</script></head></html>)";

} // namespace

TEST(PageExtractors, CutTheObjectBehindEachKey)
{
    const struct {
        const char* name;
        std::string (*extract)(const std::string&);
        std::string expected;
    } rows[] = {
        {"additional data", extractWindowAdditionalDataLoadedJson,
         R"({"graphql":{"shortcode_media":{"id":"2","caption":"}{"}}})"},
        {"media key", extractMediaParameterJson,
         R"({"count":1,
"edges":[{"node":{"shortcode_media":null,"id":"1","location":{"id":"7","name":"Oslo"}}}]})"},
        {"location", extractLocationJson, R"({"id":"7","name":"Oslo"})"},
        // An array of objects gives its first element.
        {"hashtag", extractHashtagJson, R"({"name":"sun"})"},
        {"form data", extractFormDataJson, R"({"email":"e@x"})"},
        {"location info (blank before the colon)", extractLocationInfoJson, R"({"lat":1})"},
        // Changed: null, a scalar or text behind the key gives nothing, not
        // the next object of the page (someone else's user name).
        {"viewer: null", extractViewerJson, ""},
        {"LocationsPage: a number", extractLocationsPageJson, ""},
        {"data: a string", extractDataJson, ""},
        {"no such key", extractMediaJson, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.extract(kPage), row.expected) << row.name;

    // The whole assignment, from its "{" to its "}".
    const std::string shared = extractWindowSharedDataJson(kPage);
    EXPECT_EQ(shared.front(), '{');
    EXPECT_NE(shared.find(R"("location_info" :{"lat":1}})"), std::string::npos);
    EXPECT_EQ(shared.back(), '}');
    EXPECT_EQ(extractGraphqlJson(kPage).rfind(R"({"user":{"username":"u",)", 0), 0u);
    EXPECT_EQ(extractUserJson(kPage).rfind(R"({"username":"u",)", 0), 0u);

    // The first post object of a post page: shortcode_media, else media, else
    // the first key ending in media; shortcode_media is null here.
    EXPECT_EQ(extractMediaFromHtml(kPage), extractMediaParameterJson(kPage));
    EXPECT_EQ(extractMediaFromHtml(R"({"shortcode_media":{"id":"s"},"media":{"id":"m"}})"), R"({"id":"s"})");
    EXPECT_EQ(extractMediaFromHtml(R"({"edge_x_media":{"id":"e"},"media" : {"id":"m"}})"), R"({"id":"m"})");

    // The shared-data extractor keeps the rule of the first object after its
    // text, whatever stands between.
    EXPECT_EQ(extractWindowSharedDataJson("window._sharedData = null; x = {\"a\":1}"), R"({"a":1})");
    EXPECT_EQ(extractWindowSharedDataJson("window._sharedData ="), "");
    EXPECT_EQ(extractUserJson(R"({"user": [ ]} {"id":1})"), "");
    EXPECT_EQ(extractUserJson(R"({"user": {"id":1)"), "");   // cut off
}

TEST(PageExtractors, EveryCutObjectIsJsonForPython)
{
    std::string objects;
    for (auto extract : {extractWindowSharedDataJson, extractWindowAdditionalDataLoadedJson, extractGraphqlJson,
                         extractUserJson, extractMediaParameterJson, extractLocationJson, extractHashtagJson,
                         extractFormDataJson, extractLocationInfoJson, extractMediaFromHtml}) {
        const std::string object = extract(kPage);
        ASSERT_FALSE(object.empty());
        objects += object + '\0';
    }
    const auto python = runProcess({"python3", "-c",
                                    "import json, sys\n"
                                    "parts = sys.stdin.buffer.read().split(b'\\0')[:-1]\n"
                                    "print(sum(isinstance(json.loads(p), dict) for p in parts))\n"},
                                   objects);
    EXPECT_EQ(python.exitCode, 0) << python.errors;
    EXPECT_EQ(python.output, "10\n");
}

TEST(PageExtractors, ParametersAreNonEmptyStrings)
{
    EXPECT_EQ(getIGCsrf(kPage), "tok1");
    EXPECT_EQ(getIGRolloutHash(kPage), "r1");
    EXPECT_EQ(getIGGis(kPage), "g1");
    EXPECT_EQ(getIGCsrf(R"({"csrf_token":""})"), "");
    EXPECT_EQ(getIGCsrf(R"({"csrf_token":"","later":{"csrf_token":"t2"}})"), "t2");
    EXPECT_EQ(getIGCsrf(R"({"csrf_token":null})"), "");
    EXPECT_EQ(getIGCsrf(R"({"csrf_token"	:
  "t3"})"), "t3");
    EXPECT_EQ(getIGRolloutHash(R"({"rollout_hash" :"r"})"), "r");
    EXPECT_EQ(getIGCsrf("no parameter"), "");

    // A huge value is read whole.
    const std::string token(1 << 20, 'x');
    EXPECT_EQ(getIGCsrf("{\"csrf_token\":\"" + token + "\"}"), token);
}

TEST(PageExtractors, SignatureIsTheMd5OfFirstAndFourth)
{
    const auto md5sum = [](const std::string& text) {
        const auto result = runProcess({"md5sum"}, text);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return result.output.substr(0, 32);
    };
    EXPECT_EQ(makeIGGis("a", "b", "c", "d"), md5sum("a:d"));
    EXPECT_EQ(makeIGGis("a", "x", "y", "d"), makeIGGis("a", "b", "c", "d"));
    EXPECT_EQ(makeIGGis("", "", "", ""), md5sum(":"));
    EXPECT_EQ(makeIGGis("rhx\xC3\xA4", "", "", R"({"id":"1","first":12})"),
              md5sum("rhx\xC3\xA4:{\"id\":\"1\",\"first\":12}"));
}
