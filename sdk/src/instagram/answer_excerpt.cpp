#include "instagram/answer_excerpt.h"

#include "orvane/http/http_error.h"
#include "orvane/redact.h"

namespace orvane::instagram {

namespace {

constexpr std::size_t kExcerptBytes = 512;

} // namespace

int answerStatus(const http::HttpSimpleResponse& response)
{
    if (!response.error)
        return 200;
    return response.error.category() == http::get_http_error_category() ? response.error.value() : 0;
}

std::string textExcerpt(const std::string& text)
{
    // Masked whole, then cut: a cut could split a secret from its name.
    return redact(text).substr(0, kExcerptBytes);
}

std::string answerExcerpt(const http::HttpSimpleResponse& response)
{
    return "status " + std::to_string(answerStatus(response)) + ", " + std::to_string(response.content.size()) +
           " bytes: " + textExcerpt(response.content);
}

} // namespace orvane::instagram
