#pragma once
// How the login code shows an answer in a log line: its status, its length
// and its first 512 bytes with secrets masked, never the whole body.
//
//     answerExcerpt(response)   // "status 403, 5120 bytes: {\"message\":\"checkpoint_required\", ..."

#include "orvane/http/http_records.h"

#include <string>

namespace orvane::instagram {

// The HTTP status of the answer: 200 for success, the status of an error of
// the "orvane.http" category, 0 for a failure before any status.
int answerStatus(const orvane::http::HttpSimpleResponse& response);

std::string answerExcerpt(const orvane::http::HttpSimpleResponse& response);
// `text` masked, then cut to its first 512 bytes.
std::string textExcerpt(const std::string& text);

} // namespace orvane::instagram
