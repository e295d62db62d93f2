#pragma once
// Feedback::EventTransport: the rules every sender of usage data follows
// (analytics, recommendation statistics). The events carry the installation's
// persistent client id: they leave the machine over https only, or over
// plain http to a loopback address (test collectors).
#include <QString>

namespace orvane::http {
struct HttpSimpleResponse;
}

namespace Feedback::EventTransport {

// https with a host, or http to localhost, 127.0.0.0/8 or ::1.
bool isAllowedAddress(const QString& address);
// http or https to localhost, 127.0.0.0/8 or ::1.
bool isLoopbackAddress(const QString& address);

// Neither the transfer nor the opening failed. The request pool's
// asynchronous answers carry an error status (404, 500) in `httpError`
// while `error` reports the body read to its end.
bool succeeded(const orvane::http::HttpSimpleResponse& response);

} // namespace Feedback::EventTransport
