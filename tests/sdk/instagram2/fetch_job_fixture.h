#pragma once
// A core that reaches the fake photo service, and a run of one fetch job:
// its done function counted, and the thread it ran on compared with the
// core's working pool.

#include "orvane/http/http_context.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram2/nimbra_core.h"

#include "library_fixture.h"
#include "support/fake_photo_service.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace framory::test {

// The decoded "variables" parameter of a GraphQL request's address, as text.
inline std::string graphqlVariables(const std::string& url)
{
    for (const auto& [name, value] : orvane::http::DecodeParameters(url.substr(url.find('?') + 1)))
        if (name == "variables")
            return value;
    ADD_FAILURE() << "no variables in " << url;
    return {};
}

class FetchJobOnTheWire : public ::testing::Test {
protected:
    FetchJobOnTheWire() { core_->getHttpContext().connectionSettings()->proxy = fake_.proxy(); }

    // The done function of one job.
    class Done {
    public:
        explicit Done(FetchJobOnTheWire& fixture) : fixture_(fixture) {}
        boost::function<void()> function()
        {
            return [this] {
                if (++calls_ == 1)
                    thread_.set_value(std::this_thread::get_id());
            };
        }
        // Waits for the job's end; it ended once, on the working pool.
        void expectOnceOnTheWorkingPool()
        {
            auto ran = thread_.get_future();
            ASSERT_EQ(ran.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "done never ran";
            EXPECT_EQ(ran.get(), fixture_.workingThread());
            EXPECT_EQ(calls_.load(), 1);
        }

    private:
        FetchJobOnTheWire& fixture_;
        std::atomic<int> calls_{0};
        std::promise<std::thread::id> thread_;
    };

    // The working pool's thread; also lets every task posted before run.
    std::thread::id workingThread()
    {
        std::promise<std::thread::id> thread;
        core_->runAsync([&thread] { thread.set_value(std::this_thread::get_id()); });
        return thread.get_future().get();
    }

    static FakeRoute route(const std::string& path, std::vector<FakeAnswer> answers,
                           const std::string& host = "www.svc.test")
    {
        return {"GET", host, path, std::nullopt, {}, std::move(answers)};
    }
    static FakeAnswer html(const std::string& body, int status = 200)
    {
        FakeAnswer answer = FakeAnswer::ok(body, "text/html");
        answer.status = status;
        return answer;
    }

    FakePhotoService& fake_ = FakePhotoService::instance();
    LibraryFixture library_;
    boost::shared_ptr<orvane::instagram2::NimbraCore> core_ = library_.makeCore();
};

} // namespace framory::test
