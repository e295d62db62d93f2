#pragma once
// Running transfers in the HTTP tests: an event recorder that waits for
// Finish, and an output stream that keeps what it is given.

#include "support/connection_harness.h"
#include "http/HttpDownloaderImpl.h"
#include "orvane/http/http_context.h"

#include <boost/make_shared.hpp>

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace framory::test {

using TransferEvent = std::pair<orvane::http::HttpDownloaderEvent::Event, boost::system::error_code>;

// Records every event; answers with `answer` (true by default).
class TransferRecorder {
public:
    using Answer = std::function<bool(orvane::http::HttpDownloaderEvent::Event, const boost::system::error_code&)>;

    explicit TransferRecorder(Answer answer = {}) : answer_(std::move(answer)) {}

    orvane::http::HttpDownloaderEvent::Callback callback()
    {
        return [this](orvane::http::HttpDownloaderEvent::Event event, const boost::system::error_code& ec) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                events_.emplace_back(event, ec);
            }
            const bool answer = answer_ ? answer_(event, ec) : true;
            // Last: the waiting test may end (and destroy what the answer
            // uses) as soon as it sees the Finish.
            if (event == orvane::http::HttpDownloaderEvent::Finish)
                finished_.set(ec);
            return answer;
        };
    }

    // The Finish code, or nullopt after the deadline.
    std::optional<boost::system::error_code> finished() { return finished_.get(); }
    int finishes() const { return finished_.calls(); }
    std::vector<TransferEvent> events() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    // The events without their codes, as letters: O(pen) D(ownload) P(ause)
    // R(edirect) F(inish).
    std::string sequence() const
    {
        std::string letters;
        for (const auto& event : events())
            letters += "ODPRF"[event.first];
        return letters;
    }

private:
    Answer answer_;
    mutable std::mutex mutex_;
    std::vector<TransferEvent> events_;
    Awaited<boost::system::error_code> finished_;
};

// Keeps every byte (read after Finish).
class MemoryOutput : public orvane::OutputStream {
public:
    size_t write(size_t size, char* data) override
    {
        bytes.append(data, size);
        return size;
    }
    void close() override { ++closes; }
    void flush() override {}

    std::string bytes;
    int closes = 0;
};

// Time-outs short enough that a silent peer ends a test soon, yet long
// enough that a loaded machine's answer in time is not taken for silence.
inline boost::shared_ptr<orvane::http::HttpConnectionSettings> shortTimeouts(std::int64_t ms = 2000)
{
    auto settings = boost::make_shared<orvane::http::HttpConnectionSettings>();
    settings->openTimeout = ms;
    settings->readTimeout = ms;
    return settings;
}

} // namespace framory::test
