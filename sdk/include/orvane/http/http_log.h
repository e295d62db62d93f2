#pragma once
// The log channel of every logger of the HTTP layer.

namespace orvane::http::log {

constexpr char channel[] = "http";

} // namespace orvane::http::log
