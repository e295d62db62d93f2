#pragma once
// Readers of the checkpoint page: the verification methods that the user may
// choose among, read from the challenge's content objects in the page's
// shared data. Pure functions; any bad input gives an empty list.
//
//     for (const ChallengeChoice& choice : processChallengeHtml(page))
//         show(choice.label);   // post choice.value back to select it

#include <string>
#include <vector>

namespace orvane::instagram {

// One verification method of a checkpoint.
struct ChallengeChoice {
    std::string label;
    std::string value;
};

// One content object of the challenge and the choices of its form fields.
struct ChallengeElement {
    std::string typeName;
    std::vector<ChallengeChoice> choices;
};

std::vector<ChallengeChoice> processChallengeHtml(const std::string& page);
// The choices of the first content object that has any.
std::vector<ChallengeChoice> parseChallengeJson(const std::string& json);
std::vector<ChallengeChoice> parseChallengeJson(const char* json, int length);
// Choices without a value (absent, empty or null) are left out.
ChallengeElement parseChallengeContent(const char* json, int length);
ChallengeChoice parseChallengeChoice(const char* json, int length);

} // namespace orvane::instagram
