// HttpDownloaderMulti: the ranged, resumable download (class
// HttpDownloaderMultiImpl), CreateDownloaderMulti and CreateFileStream.

#include "orvane/http/http_downloader_multi.h"

#include "http/FileStream.h"
#include "http/HttpDownloaderImpl.h"
#include "http/output_stream_notifier.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_log.h"
#include "orvane/http/http_utils.h"
#include "orvane/http/session_emulator.h"
#include "orvane/logger.h"
#include "orvane/logger_tag_pool.h"
#include "orvane/redact.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/error.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional.hpp>

#include <atomic>
#include <chrono>

namespace orvane::http {

const char* toString(DownloadFileEvent event)
{
    switch (event) {
    case DownloadFileEvent::Downloading: return "Downloading";
    case DownloadFileEvent::Paused: return "Paused";
    case DownloadFileEvent::Completed: return "Completed";
    case DownloadFileEvent::Failed: return "Failed";
    case DownloadFileEvent::IoError: return "IoError";
    case DownloadFileEvent::Cancelled: return "Cancelled";
    }
    return "Unknown";
}

namespace {

using boost::system::error_code;
using detail::AsyncToken;
using detail::OutputStreamNotifier;

const char* eventName(HttpDownloaderEvent::Event event)
{
    switch (event) {
    case HttpDownloaderEvent::Open: return "Open";
    case HttpDownloaderEvent::Download: return "Download";
    case HttpDownloaderEvent::Pause: return "Pause";
    case HttpDownloaderEvent::Redirect: return "Redirect";
    case HttpDownloaderEvent::Finish: return "Finish";
    }
    return "Unknown";
}

bool isStatus(const error_code& ec, int status)
{
    return ec.category() == get_http_error_category() && ec.value() == status;
}

class HttpDownloaderMultiImpl : public HttpDownloaderMulti,
                                public boost::enable_shared_from_this<HttpDownloaderMultiImpl> {
public:
    HttpDownloaderMultiImpl(const HttpApplicationContext& context, const std::string& url, const HttpCookies& cookies,
                            const HttpHeaders& headers, boost::shared_ptr<OutputStream> output,
                            DownloadFileEventCallback eventCallback, DownloadProgressCallback progressCallback,
                            std::uint64_t start, std::uint64_t rangeSize, const void* tag) :
        token_(boost::make_shared<AsyncToken>(eventCallback)),
        context_(context), url_(url), cookies_(cookies), headers_(headers), eventCallback_(std::move(eventCallback)),
        progressCallback_(std::move(progressCallback)), start_(start), output_(std::move(output)),
        // 0 bytes per range would ask for nothing, ever.
        rangeSize_(rangeSize == 0 ? MaxUint64 : rangeSize), tag_(tag), logger_(log::channel, "HttpDownloaderMulti", tag)
    {
    }

    ~HttpDownloaderMultiImpl() override
    {
        try {
            Cancel();
            token_->markOwnerGone();
        } catch (...) {
            // A destructor that throws ends the process.
        }
    }

    const boost::shared_ptr<AsyncToken>& token() const { return token_; }
    bool onIoThread() { return context_.ioContext().get_executor().running_in_this_thread(); }

    void Start() override
    {
        AsyncToken::Lock lock(*token_);
        // A new notifier: whatever an earlier run wrote, this one counts from
        // `start` again (a FileStreamLazy cuts its file back at its first write).
        boost::weak_ptr<HttpDownloaderMultiImpl> weak = shared_from_this();
        notifier_ = boost::make_shared<OutputStreamNotifier>(token_, output_, [weak](std::uint64_t written) {
            if (auto self = weak.lock())
                self->reportProgress(written);
        });
        token_->finished = false;
        firstResponse_ = true;
        lastRangeReached_ = false;
        total_ = MaxUint64;
        errors_ = 0;
        downloadRange(start_, rangeEnd(start_));
    }

    void Pause() override
    {
        const auto transfer = current();
        logger_.write(severity::debug, "pause ", transfer ? "with" : "without", " downloader");
        if (transfer)
            transfer->Pause();
    }

    void Resume() override
    {
        const auto transfer = current();
        logger_.write(severity::debug, "resume ", transfer ? "with" : "without", " downloader");
        if (transfer)
            transfer->Resume();
    }

    void Cancel() override
    {
        // From inside a callback the lock is ours already (Lock sees that).
        AsyncToken::Lock lock(*token_);
        token_->cancelled = true;
        cancelled_ = true;
        logger_.write(severity::debug, "cancel ", downloader_ ? "with" : "without", " downloader");
        if (downloader_)
            downloader_->Cancel();
    }

private:
    // The event handler of every transfer. It holds the download weakly and
    // the token strongly: after Cancel (or the download's end) the token
    // still answers.
    struct EventHandler {
        boost::weak_ptr<HttpDownloaderMultiImpl> owner;
        boost::shared_ptr<AsyncToken> token;

        bool operator()(HttpDownloaderEvent::Event event, const error_code& ec) const
        {
            if (!token)
                return false;
            // Declared before the lock, so released after it: a callback that
            // drops the last reference destroys the download outside the lock.
            boost::shared_ptr<HttpDownloaderMultiImpl> self;
            AsyncToken::Lock lock(*token);
            // A next range, if any, is started from inside this Finish and
            // marks itself running again.
            if (event == HttpDownloaderEvent::Finish)
                token->markTransferRunning(false);
            if (token->cancelled) {
                if (!token->finished && token->eventCallback) {
                    token->finished = true;
                    token->eventCallback(DownloadFileEvent::Cancelled);
                }
                return false;
            }
            self = owner.lock();
            return self ? self->onEvent(event, ec) : false;
        }
    };

    boost::shared_ptr<HttpDownloader> current()
    {
        AsyncToken::Lock lock(*token_);
        return downloader_;
    }

    std::uint64_t rangeEnd(std::uint64_t from) const
    {
        if (rangeSize_ == MaxUint64 || rangeSize_ - 1 > MaxUint64 - 1 - from)
            return MaxUint64;
        return from + rangeSize_ - 1;
    }

    std::uint64_t position() const { return start_ + notifier_->total(); }

    void downloadRange(std::uint64_t from, std::uint64_t to)
    {
        logger_.write(severity::trace, "downloadRange ", from, "-", to);
        if (token_->cancelled)
            return;
        rangeStartWritten_ = notifier_->total();
        notifier_->limit(MaxUint64);
        rangeFrom_ = from;
        rangeTo_ = to;

        HttpHeaders headers = ApplyCookies(context_.commonHeaders(), cookies_);
        ApplyHeaders(headers, HttpSessionUpdateHeaders(context_.session(), url_, HttpHeaders()));
        ApplyHeaders(headers, headers_);
        // Offsets and sizes count the bytes on the wire: a coded body would
        // be decoded into another length.
        headers.SetHeader("Accept-Encoding", "identity");
        ranged_ = from != 0 || to != MaxUint64;
        if (ranged_)
            headers.SetHeader("Range", "bytes=" + std::to_string(from) + "-" +
                                           (to != MaxUint64 ? std::to_string(to) : std::string()));

        auto transfer =
            boost::make_shared<HttpDownloaderImpl>(context_.ioContext(), context_.connectionSettings(), url_, notifier_,
                                                   EventHandler{weak_from_this(), token_}, context_.session(), tag_);
        transfer->method(boost::beast::http::verb::get);
        transfer->SetHeaders(headers);
        transfer->setBandwidth(context_.bandwidth());
        if (to != MaxUint64)
            transfer->setOption("interruptOnFinishRange", std::to_string(to - from + 1));
        downloader_ = transfer;
        token_->transferRunning = true;
        transfer->Start();
    }

    bool onEvent(HttpDownloaderEvent::Event event, const error_code& ec)
    {
        logger_.write(severity::debug, "onEvent '", eventName(event), "' ", ec.category().name(), ":", ec.value(), ":",
                      ec.message());
        if (ec && !isStatus(ec, 206) && ec != boost::asio::error::eof) {
            std::string text = "HttpDownloaderMulti::onEvent: " + std::to_string(event) + ": " + ec.category().name() +
                               ":" + std::to_string(ec.value()) + "(" + ec.message() + ")\t[" + redact(url_) + "]";
            if (isStatus(ec, 416)) {
                text += "\nstart pos: " + std::to_string(rangeFrom_) + "; end pos " + std::to_string(rangeTo_) + "\n";
                if (lastContentRange_)
                    text += "last valid range: " + std::to_string(std::get<0>(*lastContentRange_)) + "-" +
                            std::to_string(std::get<1>(*lastContentRange_)) + " / " +
                            std::to_string(std::get<2>(*lastContentRange_));
            }
            logger_.write(severity::warning, text);
        }
        switch (event) {
        case HttpDownloaderEvent::Open:
        case HttpDownloaderEvent::Download: return onDownloadEvent(ec);
        case HttpDownloaderEvent::Pause: notify(DownloadFileEvent::Paused); return true;
        case HttpDownloaderEvent::Redirect: return true;
        case HttpDownloaderEvent::Finish: return onFinishEvent(ec);
        }
        return false;
    }

    bool onDownloadEvent(const error_code& ec)
    {
        if (responseSeen_) {
            notify(DownloadFileEvent::Downloading);
            return true;
        }
        if (!notifier_ || !downloader_)
            return false;
        HttpHeaders headers;
        for (auto& [name, value] : downloader_->GetParsedHeaders())
            headers.emplace_back(std::move(name), std::move(value));
        lastContentRange_ = GetHttpContentRange(headers);
        const auto contentLength = GetHttpContentSizeOpt(headers);
        logger_.write(
            severity::debug, "onDownloadEvent: <range: ", lastContentRange_ ? std::get<0>(*lastContentRange_) : 0, "-",
            lastContentRange_ ? std::get<1>(*lastContentRange_) : 0,
            "(total: ", lastContentRange_ ? std::get<2>(*lastContentRange_) : 0, ", ",
            lastContentRange_ ? "valid" : "not valid", ") content size: ", contentLength.value_or(MaxUint64), ">");

        // The range before reached the last byte: this request only looks
        // past the end. Done when everything arrived; a last range that broke
        // off goes on below like any other.
        if (lastRangeReached_ && position() == total_)
            return reportFinal(DownloadFileEvent::Completed);
        lastRangeReached_ = false;
        responseSeen_ = true;

        if (isStatus(ec, 416)) {
            // The position is at or past the end: right only when it is the
            // end the server names.
            const auto size = ExtractHttpUnsatisfiedRange(headers.GetHeader("Content-Range"));
            const bool atEnd = size && *size == position() && (total_ == MaxUint64 || total_ == *size);
            if (atEnd)
                total_ = *size;
            return reportFinal(atEnd ? DownloadFileEvent::Completed : DownloadFileEvent::Failed);
        }
        if (ec && !isStatus(ec, 206))
            return reportFinal(DownloadFileEvent::Failed);

        const std::string coding = boost::algorithm::trim_copy(headers.GetHeader("Content-Encoding"));
        if (!coding.empty() && !boost::algorithm::iequals(coding, "identity")) {
            logger_.write(severity::warning, "onDownloadEvent: Content-Encoding '", coding, "' despite identity");
            return reportFinal(DownloadFileEvent::Failed);
        }

        std::uint64_t size = MaxUint64;
        if (isStatus(ec, 206)) {
            // Only the bytes asked for may be appended.
            if (!lastContentRange_ || std::get<0>(*lastContentRange_) != rangeFrom_) {
                logger_.write(severity::warning, "onDownloadEvent: 206 does not start at ", rangeFrom_);
                return reportFinal(DownloadFileEvent::Failed);
            }
            const auto [first, last, total] = *lastContentRange_;
            const std::uint64_t length = last - first + 1;
            // A range past its own total, or a body announced longer or
            // shorter than the range: this answer is refused unread and the
            // range asked for again, as after a cut.
            if (last < first || last >= total || (contentLength && *contentLength != length)) {
                logger_.write(severity::warning, "onDownloadEvent: 206 of ", first, "-", last, "/", total,
                              " with Content-Length ", contentLength.value_or(MaxUint64), " refused");
                return false;
            }
            // Nothing past the range is written, whatever follows it.
            notifier_->limit(length);
            size = total;
            lastRangeReached_ = last + 1 == size;
        } else {
            // 200: the whole resource from byte 0, whatever was asked.
            ranged_ = false;
            if (contentLength)
                size = *contentLength;
            notifier_->skip(rangeFrom_);
        }
        if (size != MaxUint64) {
            if ((total_ != MaxUint64 && size != total_) || size < position()) {
                logger_.write(severity::warning, "onDownloadEvent: the resource changed: ", size, " bytes, was ",
                              total_, ", at ", position());
                return reportFinal(DownloadFileEvent::Failed);
            }
            total_ = size;
        }
        if (firstResponse_) {
            firstResponse_ = false;
            notify(DownloadFileEvent::Downloading);
        }
        return true;
    }

    bool onFinishEvent(const error_code& ec)
    {
        responseSeen_ = false;
        if (!notifier_)
            return false;
        const std::uint64_t written = notifier_->total();
        const bool eof = ec == boost::asio::error::eof;
        logger_.write(severity::debug, "onFinishEvent: <stream written bytes: ", written,
                      ", downloaded bytes: ", rangeStartWritten_, ", errors count: ", errors_,
                      ", eof: ", eof ? "true" : "false", ", canceled: ", cancelled_ ? "true" : "false", ">");
        errors_ = rangeStartWritten_ < written ? 0 : errors_ + 1;

        const std::uint64_t at = position();
        boost::optional<DownloadFileEvent> outcome;
        if (cancelled_ || ec == boost::system::errc::operation_canceled)
            outcome = DownloadFileEvent::Cancelled;
        else if (notifier_->overran())
            // The range is written whole; what ran past it is dropped, and
            // the next range is asked for as after a cut.
            logger_.write(severity::warning, "onFinishEvent: the body ran past its range");
        else if (notifier_->failed() || ec == boost::system::errc::io_error)
            // The output cannot take the data: asking again would not help.
            outcome = DownloadFileEvent::IoError;
        else if (eof && !ranged_ && (total_ == MaxUint64 || at >= total_))
            // A whole body; with a known size it must be exactly that.
            outcome = at == total_ || total_ == MaxUint64 ? DownloadFileEvent::Completed : DownloadFileEvent::Failed;
        else if (errors_ >= 3)
            outcome = DownloadFileEvent::Failed;

        std::uint64_t end = rangeEnd(at);
        if (total_ != MaxUint64 && total_ != 0 && end != MaxUint64) {
            end = std::min(end, total_ - 1);
            // A last range of less than 1025 bytes joins the one before.
            if (total_ - end < 1025)
                end = total_ - 1;
        }
        logger_.write(severity::debug, "onFinishEvent: <start position: ", at, " end position: ", end,
                      " total size: ", total_, " last read: ", lastRangeReached_ ? "true" : "false", ">");
        if (outcome) {
            reportFinal(*outcome);
            return true;
        }
        if (end < at && lastRangeReached_) {
            reportFinal(at == total_ ? DownloadFileEvent::Completed : DownloadFileEvent::Failed);
            return true;
        }
        downloadRange(at, end);
        return true;
    }

    void notify(DownloadFileEvent event)
    {
        if (eventCallback_)
            eventCallback_(event);
    }

    // The one final event; the finishes of later transfers return at once.
    bool reportFinal(DownloadFileEvent event)
    {
        if (event == DownloadFileEvent::Completed && progressCallback_)
            progressCallback_(position(), total_);
        token_->finished = true;
        notifier_.reset();
        notify(event);
        return false;
    }

    void reportProgress(std::uint64_t written)
    {
        if (progressCallback_)
            progressCallback_(start_ + written, total_);
    }

    boost::shared_ptr<AsyncToken> token_;
    HttpApplicationContext context_;
    std::string url_;
    HttpCookies cookies_;
    HttpHeaders headers_;
    DownloadFileEventCallback eventCallback_;
    DownloadProgressCallback progressCallback_;
    std::uint64_t start_;
    boost::shared_ptr<OutputStream> output_;
    boost::shared_ptr<OutputStreamNotifier> notifier_;
    boost::shared_ptr<HttpDownloaderImpl> downloader_;
    std::uint64_t rangeSize_;
    std::uint64_t rangeStartWritten_ = 0;
    bool responseSeen_ = false;
    bool lastRangeReached_ = false;
    bool ranged_ = false;
    bool firstResponse_ = true;
    // The size of the resource (Content-Range total, else the Content-Length
    // of a 200); MaxUint64 while not known. Progress reports against it.
    std::uint64_t total_ = MaxUint64;
    int errors_ = 0;
    std::atomic<bool> cancelled_{false};
    HttpContentRange lastContentRange_;
    std::uint64_t rangeFrom_ = 0;
    std::uint64_t rangeTo_ = MaxUint64;
    const void* tag_;
    // Pause, Resume and Cancel write from the caller's thread while the I/O
    // thread writes too: the locking logger.
    logger_t<false> logger_;
};

// What the caller holds. Its release cancels the download and waits, at most
// kReleaseWait, until the running transfer has delivered its last event and
// the download is gone, so that no callback runs after it returns and the
// download never ends on the I/O thread holding the last share of it; the
// handle's own share goes last, on the caller's thread. Released from a
// callback (on the I/O thread) it cannot wait, and does not.
class DownloadHandle : public HttpDownloaderMulti {
public:
    static constexpr std::chrono::milliseconds kReleaseWait{5000};

    DownloadHandle(boost::shared_ptr<HttpDownloaderMultiImpl> impl, boost::shared_ptr<void> ioThread)
        : impl_(std::move(impl)), ioThread_(std::move(ioThread))
    {
    }

    ~DownloadHandle() override
    {
        try {
            const boost::shared_ptr<AsyncToken> token = impl_->token();
            const bool wait = !impl_->onIoThread();
            impl_->Cancel();
            impl_.reset();
            if (wait)
                token->waitUntilQuiet(kReleaseWait);
        } catch (...) {
            // A destructor that throws ends the process.
        }
    }

    void Start() override { impl_->Start(); }
    void Pause() override { impl_->Pause(); }
    void Resume() override { impl_->Resume(); }
    void Cancel() override { impl_->Cancel(); }

private:
    boost::shared_ptr<HttpDownloaderMultiImpl> impl_;
    boost::shared_ptr<void> ioThread_;
};

} // namespace

boost::shared_ptr<HttpDownloaderMulti>
HttpDownloaderMulti::Create(const HttpApplicationContext& context, const std::string& url, const HttpCookies& cookies,
                            const HttpHeaders& headers, boost::shared_ptr<OutputStream> output,
                            DownloadFileEventCallback eventCallback, DownloadProgressCallback progressCallback,
                            std::uint64_t start, std::uint64_t rangeSize, const void* tag)
{
    auto download = boost::make_shared<HttpDownloaderMultiImpl>(context, url, cookies, headers, std::move(output),
                                                                std::move(eventCallback), std::move(progressCallback),
                                                                start, rangeSize, tag);
    download->Start();
    return boost::make_shared<DownloadHandle>(std::move(download), context.ioThreadShare());
}

boost::shared_ptr<HttpDownloaderMulti> CreateDownloaderMulti(HttpApplicationContext context, const std::string& url,
                                                             const HttpCookies& cookies, const HttpHeaders& headers,
                                                             boost::shared_ptr<OutputStream> output,
                                                             DownloadFileEventCallback eventCallback,
                                                             DownloadProgressCallback progressCallback,
                                                             std::uint64_t start, std::uint64_t rangeSize)
{
    return CreateDownloaderMulti(std::move(context), url, cookies, headers, std::move(output), std::move(eventCallback),
                                 std::move(progressCallback), LoggerTagPool::instance().takeTag(), start, rangeSize);
}

boost::shared_ptr<HttpDownloaderMulti> CreateDownloaderMulti(HttpApplicationContext context, const std::string& url,
                                                             const HttpCookies& cookies, const HttpHeaders& headers,
                                                             boost::shared_ptr<OutputStream> output,
                                                             DownloadFileEventCallback eventCallback,
                                                             DownloadProgressCallback progressCallback, const void* tag,
                                                             std::uint64_t start, std::uint64_t rangeSize)
{
    return HttpDownloaderMulti::Create(context, url, cookies, headers, std::move(output), std::move(eventCallback),
                                       std::move(progressCallback), start, rangeSize, tag);
}

boost::shared_ptr<OutputStream> CreateFileStream(const std::string& path, std::uint64_t offset)
{
    return boost::make_shared<FileStreamLazy>(path, offset);
}

} // namespace orvane::http
