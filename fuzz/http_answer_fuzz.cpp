// A response as a server sends it: the header read as the client reads it,
// the body through the decoder chain that its Content-Encoding names, and
// its Set-Cookie fields through the session's cookie store, which must stay
// within its bounds.
#include "http/http_decompressor.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_records.h"
#include "orvane/http/session_emulator.h"
#include "orvane/string_output_stream.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace {

namespace bhttp = boost::beast::http;
using namespace orvane::http;

constexpr std::size_t kHeaderLimit = 16384;
constexpr std::uint64_t kDecodedLimit = 1 << 20;

// The body written in pieces whose sizes the first body byte picks, then
// the end checked; damage of any kind may throw, nothing else may happen.
void decode(const std::string& coding, std::string body)
{
    auto decoded = boost::make_shared<std::string>();
    const auto sink = HttpDecompressor::create(coding, boost::make_shared<orvane::StringOutputStream>(decoded, kDecodedLimit));
    if (!sink)
        return;
    const std::size_t piece = body.empty() ? 1 : 1 + static_cast<unsigned char>(body[0]) % 64;
    try {
        for (std::size_t at = 0; at < body.size(); at += piece)
            sink->write(std::min(piece, body.size() - at), &body[at]);
        sink->close();
    } catch (const std::exception&) {
    }
    if (decoded->size() > kDecodedLimit)
        __builtin_trap();
}

void keepCookies(const HttpHeaders& headers)
{
    auto store = std::make_shared<cookie_store>();
    const auto session = HttpSessionEmulator::createExt(store);
    HttpSimpleResponse response;
    response.url = "https://news.site.example/path/page";
    response.headers = headers;
    // A flood from one answer, sent again: the bounds hold either way.
    for (int round = 0; round < 2; ++round)
        session->processResponse(response);
    if (store->size() > cookie_store::kMaxCookies)
        __builtin_trap();
    for (const cookie& c : store->all())
        if (c.name().size() + c.value().size() + c.domain().size() + c.path().size() > cookie_store::kMaxCookieBytes)
            __builtin_trap();
    HttpHeaders request;
    session->updateHeaders(response.url, request);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bhttp::response_parser<bhttp::empty_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.eager(false);
    boost::system::error_code ec;
    const std::size_t used =
        parser.put(boost::asio::buffer(data, size), ec);
    if (ec || !parser.is_header_done())
        return 0;
    const auto& fields = parser.get();
    HttpHeaders headers;
    for (const auto& field : fields)
        headers.emplace_back(std::string(field.name_string()), std::string(field.value()));

    const auto coding = fields.find(bhttp::field::content_encoding);
    if (coding != fields.end())
        decode(std::string(coding->value()),
               std::string(reinterpret_cast<const char*>(data) + used, size - used));
    keepCookies(headers);
    return 0;
}
