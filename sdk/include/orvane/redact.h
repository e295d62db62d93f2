#pragma once
// Masks secrets before text reaches a log: cookies, session ids, CSRF tokens,
// passwords and authorisation headers. Every log write of HTTP traffic or
// photo-service answers goes through it.
//
//   redact("GET /?sessionid=abc&page=2")  -> "GET /?sessionid=***&page=2"
//   redact("Cookie: csrftoken=x; mid=y")  -> "Cookie: ***"
//   redact(R"({"password":"hunter2"})")   -> R"({"password":"***"})"

#include <string>

namespace orvane {

// What stands in place of a masked value.
extern const char* const redactedValue;

// True for a header, cookie, parameter or JSON member name that carries a
// secret: Cookie, Set-Cookie, Authorization, Proxy-Authorization, and every
// name holding "session", "csrf", "token", "passw", "secret", "identifier"
// (two-factor), "checkpoint_url", "security_code" or "verificationcode"
// (any case).
bool is_secret_name(const std::string& name);

// `text` with the values of secret names masked in header lines
// ("Name: value" up to the line's end), JSON string members
// ("name": "value", also escaped inside a JSON string) and name=value pairs
// (queries, forms, cookie strings).
std::string redact(const std::string& text);

// A header's value as it may be logged: masked when the name is secret.
std::string redact_header(const std::string& name, const std::string& value);

} // namespace orvane
