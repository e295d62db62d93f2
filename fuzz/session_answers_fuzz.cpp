// The session's watch over answers and the login state's page readers: the
// input as an HTML page and as a JSON answer through InstagramSession
// (with every event on), as a login answer, and as the page whose shared
// data holds the password key, the login answer read by the login state,
// and the checkpoint page's choices.
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_error.h"
#include "orvane/instagram/auth.h"
#include "orvane/instagram/instagram_session.h"
#include "orvane/instagram/service_hosts.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace orvane::http;
using namespace orvane::instagram;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    return 0;
}

namespace {

HttpSimpleResponse answerOf(std::string body, const char* contentType)
{
    HttpHeaders headers{{"Content-Type", contentType},
                        {"Set-Cookie", "sessionid=fuzz; Path=/"},
                        {"x-ig-set-www-claim", "claim"}};
    HttpSimpleResponse response;
    response.headers = std::move(headers);
    response.cookies = HttpCookies{{"sessionid", "fuzz"}};
    response.content = std::move(body);
    response.url = "https://www.svc.test/";
    return response;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int events = 0;
    const auto count = [&events](const std::string&) { ++events; };
    auto session = InstagramSession::create(std::make_shared<cookie_store>(), count, count, count, [&events] { ++events; });
    session->processResponse(answerOf(text, "text/html; charset=utf-8"));
    session->processResponse(answerOf(text, "application/json"));
    HttpSimpleRequest request;
    request.url = "https://www.svc.test/graphql/query/?variables=" + text.substr(0, 64);
    session->updateRequest(request);
    details::extractQueryForSignature(request);

    const AuthResponseInfo info = AuthResponseInfo::parseResponse(text);
    (void)info;
    Auth auth;
    auth.updatePublicKey(answerOf(text, "text/html"));
    if (auth.keyId() && !auth.publicKey().empty() && auth.publicKey().size() != 32)
        __builtin_trap();
    HttpSimpleResponse failed = answerOf(text, "application/json");
    failed.error = boost::system::error_code(400, get_http_error_category());
    if (auth.processAuthResponse(failed) == AuthResultCheckpoint &&
        auth.checkpointUrl().rfind("https://", 0) != 0)
        __builtin_trap();
    auth.processAuthResponse(answerOf(text, "application/json"));
    for (const ChallengeChoice& choice : processChallengeHtml(text)) {
        if (choice.value.empty())
            __builtin_trap();
    }
    return 0;
}
