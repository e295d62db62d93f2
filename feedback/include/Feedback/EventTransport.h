#pragma once
// Feedback::EventTransport: the rules every sender of usage data follows
// (analytics, recommendation statistics). The events carry the installation's
// persistent client id: they leave the machine over https only, or over
// plain http to a loopback address (test collectors).
#include "orvane/http/http_records.h"

#include <QString>

namespace Feedback::EventTransport {

// https with a host, or http to a loopback host (localhost, 127.0.0.0/8,
// ::1, in any form the resolver reads).
bool isAllowedAddress(const QString& address);
// http or https to a loopback host.
bool isLoopbackAddress(const QString& address);
// The same rule for every redirect of an event request.
orvane::http::RedirectPolicy redirectPolicy();

// Neither the transfer nor the opening failed. The request pool's
// asynchronous answers carry an error status (404, 500) in `httpError`
// while `error` reports the body read to its end.
bool succeeded(const orvane::http::HttpSimpleResponse& response);

} // namespace Feedback::EventTransport
