/*
 * Finds the choices a challenge page offers. The page's shared-data JSON is scanned for containers
 * whose path ends in Challenge.extraData.content. Each one is read again for its __typename and
 * its fields.values entries, and each entry is read once more for its label and value. The jsmn
 * reader takes two callbacks: one gets scalar values by dotted path, the other gets a container's
 * byte span. That span is why the nested readers get json plus an offset and a length, and why
 * their paths start again at root. The result is the choice list of the first content element that
 * has any choices.
 */
#include "orvane/instagram/challenge_readers.h"

#include "orvane/ascii_case.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/jsmn/parser.h"

namespace orvane::instagram {

namespace {

using Value = boost::optional<std::string>;

bool pathEndsWith(const std::string& path, const std::string& suffix)
{
    // The tail is compared in ASCII without case. A path shorter than the suffix is no match, and
    // the size test keeps substr from getting a start position before zero.
    return path.size() >= suffix.size() && asciiIEquals(path.substr(path.size() - suffix.size()), suffix);
}

} // namespace

ChallengeChoice parseChallengeChoice(const char* json, int length)
{
    ChallengeChoice choice;
    // A null value reads as empty, so such a choice is left out.
    jsmn::ParseJsonResponseEx reader(
        [&choice](const std::string& path, const Value& value) {
            if (asciiIEquals(path, "root.label"))
                choice.label = value.value_or(std::string());
            else if (asciiIEquals(path, "root.value"))
                choice.value = value.value_or(std::string());
        },
        {});
    reader.parse(json, length);
    return choice;
}

ChallengeElement parseChallengeContent(const char* json, int length)
{
    ChallengeElement element;
    jsmn::ParseJsonResponseEx reader(
        [&element](const std::string& path, const Value& value) {
            if (asciiIEquals(path, "root.__typename"))
                element.typeName = value.value_or(std::string());
        },
        [&element, json](const std::string& path, int start, int end) {
            // Each container whose path ends in fields.values is read as one choice, parsed from
            // its own byte span.
            if (!pathEndsWith(path, "fields.values"))
                return;
            ChallengeChoice choice = parseChallengeChoice(json + start, end - start);
            if (!choice.value.empty())
                element.choices.push_back(std::move(choice));
        });
    reader.parse(json, length);
    return element;
}

std::vector<ChallengeChoice> parseChallengeJson(const char* json, int length)
{
    std::vector<ChallengeElement> elements;
    jsmn::ParseJsonResponseEx reader({}, [&elements, json](const std::string& path, int start, int end) {
        if (pathEndsWith(path, "Challenge.extraData.content"))
            elements.push_back(parseChallengeContent(json + start, end - start));
    });
    reader.parse(json, length);
    for (ChallengeElement& element : elements) {
        // Only the first element that has choices counts, even if later elements hold more.
        if (!element.choices.empty())
            return std::move(element.choices);
    }
    return {};
}

std::vector<ChallengeChoice> parseChallengeJson(const std::string& json)
{
    return parseChallengeJson(json.data(), static_cast<int>(json.size()));
}

std::vector<ChallengeChoice> processChallengeHtml(const std::string& page)
{
    return parseChallengeJson(extractWindowSharedDataJson(page));
}

} // namespace orvane::instagram
