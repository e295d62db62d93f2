/*
 * Records each request under the mutex, picks that request's answer by how many have arrived, and
 * posts the callback onto the asynchronous context's pool. The free helpers build answers from an
 * HTTP status or from an error code.
 */
#include "support/scripted_performer.h"

#include "orvane/AsyncContext.h"
#include "orvane/http/http_error.h"

namespace framory::test {

ScriptedPerform::ScriptedPerform(const boost::shared_ptr<orvane::AsyncContext>& context,
                                 std::vector<orvane::http::HttpSimpleResponse> answers)
    : context_(context), answers_(std::move(answers))
{
}

void ScriptedPerform::perform(const orvane::http::HttpSimpleRequest& request, const Callback& callback)
{
    orvane::http::HttpSimpleResponse answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        // The index is min(n, size) - 1: with answers {failed, good}, request 1 gets failed and
        // request 2 and every later one get good. An empty script makes at() throw out_of_range.
        answer = answers_.at(std::min(requests_.size(), answers_.size()) - 1);
    }
    answer.url = request.url;
    // If the context is already gone, the request is still recorded, but the callback never runs.
    if (const auto context = context_.lock())
        context->runAsync([callback, answer]() mutable { callback(std::move(answer)); });
}

std::vector<orvane::http::HttpSimpleRequest> ScriptedPerform::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t ScriptedPerform::sent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

orvane::http::HttpSimpleResponse scriptedAnswer(int status, std::string body)
{
    orvane::http::HttpSimpleResponse answer;
    // Only 200 leaves the error empty; any other status, 404 for example, becomes an error code
    // with that value in the HTTP category.
    if (status != 200)
        answer.error = boost::system::error_code(status, orvane::http::get_http_error_category());
    answer.content = std::move(body);
    return answer;
}

orvane::http::HttpSimpleResponse scriptedFailure(boost::system::error_code error)
{
    orvane::http::HttpSimpleResponse answer;
    answer.error = error;
    return answer;
}

} // namespace framory::test
