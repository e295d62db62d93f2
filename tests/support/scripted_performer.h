#pragma once
// ScriptedPerform: a request performer that answers from a script, on the
// working pool of an asynchronous context, as the session performer does.
// The answers play in order and the last repeats; every request is kept.
//
//   auto scripted = boost::make_shared<ScriptedPerform>(context, std::vector<HttpSimpleResponse>{failed, good});
//   scripted->perform(request, callback);   // callback(failed) on the working pool

#include "orvane/http/http_request_perform.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstddef>
#include <mutex>
#include <vector>

namespace orvane {
class AsyncContext;
}

namespace framory::test {

class ScriptedPerform : public orvane::http::HttpRequestPerform {
public:
    ScriptedPerform(const boost::shared_ptr<orvane::AsyncContext>& context,
                    std::vector<orvane::http::HttpSimpleResponse> answers);

    void perform(const orvane::http::HttpSimpleRequest& request, const Callback& callback) override;

    std::vector<orvane::http::HttpSimpleRequest> requests() const;
    std::size_t sent() const;

private:
    boost::weak_ptr<orvane::AsyncContext> context_;
    std::vector<orvane::http::HttpSimpleResponse> answers_;
    mutable std::mutex mutex_;
    std::vector<orvane::http::HttpSimpleRequest> requests_;
};

// An answer with that error (an HTTP status of the "orvane.http" category
// when `status` is set) and body.
orvane::http::HttpSimpleResponse scriptedAnswer(int status, std::string body = {});
orvane::http::HttpSimpleResponse scriptedFailure(boost::system::error_code error);

} // namespace framory::test
