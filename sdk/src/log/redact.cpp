#include "orvane/redact.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/regex.hpp>

namespace orvane {

const char* const redactedValue = "***";

namespace {

// Rewrites every match of `pattern` whose group 1 is a secret name: the text
// before group 2 is kept, group 2 becomes the mask.
std::string maskMatches(const std::string& text, const boost::regex& pattern)
{
    std::string result;
    result.reserve(text.size());
    auto copiedUpTo = text.begin();
    for (boost::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end; ++match) {
        const auto& value = (*match)[2];
        if (value.length() == 0 || !is_secret_name((*match)[1].str()))
            continue;
        result.append(copiedUpTo, value.first);
        result += redactedValue;
        copiedUpTo = value.second;
    }
    result.append(copiedUpTo, text.end());
    return result;
}

} // namespace

bool is_secret_name(const std::string& name)
{
    const std::string lower = boost::algorithm::to_lower_copy(name);
    if (lower == "cookie" || lower == "set-cookie" || lower == "authorization" || lower == "proxy-authorization")
        return true;
    for (const char* part : {"session", "csrf", "token", "passw", "secret", "identifier", "checkpoint_url",
                             "security_code", "verificationcode"})
        if (lower.find(part) != std::string::npos)
            return true;
    return false;
}

std::string redact(const std::string& text)
{
    // "Name: value" to the end of the line.
    static const boost::regex header(R"((?<![\w-])([\w-]+)[ \t]*:[ \t]*([^\r\n]*))");
    // "name": "value", escaped quotes inside the value included.
    static const boost::regex jsonMember(R"delim("([^"\\\r\n]{1,128})"\s*:\s*"((?:[^"\\]|\\.)*))delim");
    // The same inside a JSON text held in a JSON string: \"name\":\"value\".
    static const boost::regex escapedJsonMember(R"delim(\\"([^"\\\r\n]{1,128})\\"\s*:\s*\\"((?:[^"\\]|\\[^"])*))delim");
    // name=value up to the next separator.
    static const boost::regex pair(R"((?<![\w.-])([\w.-]+)=([^&;,\s"'<>]*))");
    std::string masked = maskMatches(text, header);
    masked = maskMatches(masked, jsonMember);
    masked = maskMatches(masked, escapedJsonMember);
    return maskMatches(masked, pair);
}

std::string redact_header(const std::string& name, const std::string& value)
{
    return is_secret_name(name) ? std::string(redactedValue) : value;
}

} // namespace orvane
