#pragma once
// Running connections and download streams of the HTTP tests on an I/O
// thread of their own, and collecting what they deliver.

#include "http/DownloadStream.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace framory::test {

constexpr auto ioDeadline = std::chrono::seconds(30);

class IoThread {
public:
    IoThread() : thread_([this] { io.run(); }) {}
    ~IoThread()
    {
        work_.reset();
        thread_.join();
    }

    // Runs `work` on the I/O thread and waits for it to return.
    template <typename Work>
    void run(Work work)
    {
        std::promise<void> done;
        boost::asio::post(io, [&] {
            work();
            done.set_value();
        });
        EXPECT_EQ(done.get_future().wait_for(ioDeadline), std::future_status::ready);
    }

    boost::asio::io_context io;

private:
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io.get_executor()};
    std::thread thread_;
};

// Waits for a value that an I/O handler sets; counts how often it was set.
template <typename T>
class Awaited {
public:
    void set(T value)
    {
        if (++calls_ == 1)
            promise_.set_value(std::move(value));
    }
    // The value, or nullopt after the deadline.
    std::optional<T> get()
    {
        auto future = promise_.get_future();
        if (future.wait_for(ioDeadline) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }
    int calls() const { return calls_; }

private:
    std::promise<T> promise_;
    std::atomic<int> calls_{0};
};

struct Piece {
    boost::system::error_code ec;
    std::size_t bytes;
    bool operator==(const Piece& other) const { return ec == other.ec && bytes == other.bytes; }
};

inline std::ostream& operator<<(std::ostream& out, const Piece& piece)
{
    return out << "{" << piece.ec.message() << ", " << piece.bytes << "}";
}

struct Download {
    boost::system::error_code open;
    std::vector<Piece> pieces;
    std::string body;
};

// Opens `url` and reads until the body ends (or `extraReads` more reads
// after that) with a buffer of `bufferSize` bytes.
inline Download download(IoThread& thread, const boost::shared_ptr<orvane::http::DownloadStream>& stream,
                         const std::string& url, std::size_t bufferSize = 32768, int extraReads = 0)
{
    struct Run : std::enable_shared_from_this<Run> {
        boost::shared_ptr<orvane::http::DownloadStream> stream;
        std::vector<char> buffer;
        int extraReads;
        Download result;
        Awaited<Download> done;

        void read()
        {
            stream->asyncReadSome(boost::asio::buffer(buffer),
                                  [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
                                      self->result.pieces.push_back({ec, n});
                                      self->result.body.append(self->buffer.data(), n);
                                      if (ec == boost::beast::http::error::need_buffer ||
                                          (ec == boost::asio::error::eof && self->extraReads-- > 0))
                                          return self->read();
                                      self->done.set(self->result);
                                  });
        }
    };
    auto run = std::make_shared<Run>();
    run->stream = stream;
    run->buffer.resize(bufferSize);
    run->extraReads = extraReads;
    thread.run([&] {
        stream->asyncOpen(url, [run](const boost::system::error_code& ec) {
            run->result.open = ec;
            if (ec)
                return run->done.set(run->result);
            run->read();
        });
    });
    auto result = run->done.get();
    EXPECT_TRUE(result) << "no answer for " << url;
    return result.value_or(Download{});
}

} // namespace framory::test
