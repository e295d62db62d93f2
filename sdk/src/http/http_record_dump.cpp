// trimSize and dump: the request and response records as text, for
// diagnostics. Secrets are masked as in the log: cookie values, secret
// headers and secret members of the body.

#include "orvane/AsyncHttpRequestPerform.h"

#include "orvane/redact.h"

#include <boost/beast/http/verb.hpp>

#include <iostream>
#include <sstream>

namespace orvane {

namespace {

constexpr std::size_t dumpedContent = 1000;

void printHeaders(std::ostream& out, const http::HttpHeaders& headers)
{
    for (const http::HttpHeader& header : headers)
        out << header.name << ": " << redact_header(header.name, header.value) << '\n';
}

void write(const std::ostringstream& text)
{
    std::cout << text.str() << '\n' << std::flush;
}

} // namespace

std::string trimSize(const std::string& text)
{
    return text.substr(0, dumpedContent);
}

void dump(const http::HttpSimpleRequest& request)
{
    std::ostringstream text;
    text << "REQUEST: " << boost::beast::http::to_string(request.method) << '\n' << request.url << '\n';
    for (const auto& cookie : request.cookies)
        text << "Cookie:" << cookie.first << '=' << redactedValue << '\n';
    printHeaders(text, request.headers);
    text << "CONTENT: " << redact(trimSize(request.content)) << '\n';
    write(text);
}

void dump(const http::HttpSimpleResponse& response)
{
    std::ostringstream text;
    text << "RESPONSE: (" << response.url << ")\n"
         << "CODE: " << response.error.category().name() << ':' << response.error.value() << '\n';
    printHeaders(text, response.headers);
    text << "CONTENT: " << redact(trimSize(response.content)) << '\n';
    write(text);
}

} // namespace orvane
