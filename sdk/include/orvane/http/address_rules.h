#pragma once
// Where requests may go, over classifyHost (host_class.h). A channel checks
// its configured address with its rule and gives the same rule to every
// redirect of its requests; the transfer asks it at each hop:
//
//   if (!httpsOrLoopback(address)) refuse();
//   request.redirectPolicy = redirectsPassing(httpsOrLoopback);
//
// A transfer given no policy follows keepsHttps.

#include "orvane/http/http_records.h"

#include <boost/function.hpp>

#include <string>

namespace orvane::http {

using AddressRule = boost::function<bool(const std::string& url)>;

// https to any host: the rule of a channel without one of its own.
bool httpsOnly(const std::string& url);

// https to any host; http only to a loopback host (test servers on this
// machine).
bool httpsOrLoopback(const std::string& url);

// An address taken from an answer of the photo service: https to a name or a
// public address. With `loopbackToo` (the service or its proxy is itself on
// loopback: the tests' set-up) http or https to a loopback host as well.
// Link-local, private and unspecified addresses never.
bool answerAddress(const std::string& url, bool loopbackToo);

// The policy of a transfer without one of its own: a redirect never leaves
// https (an http URL may redirect anywhere on the web).
bool keepsHttps(const std::string& from, const std::string& to);

// Follows a redirect only to a target that passes `rule`.
RedirectPolicy redirectsPassing(AddressRule rule);

} // namespace orvane::http
