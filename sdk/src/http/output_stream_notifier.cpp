/*
 * Implements the token's nested lock and the notifier's write path. A Lock takes the token mutex
 * only when the calling thread does not already hold it, and it records the holder, so a callback
 * that runs under the lock and calls back into the download on the same thread goes through.
 * write, close and flush all run under that lock and do nothing once the download is cancelled or
 * has no output. write first drops the bytes still to skip, then caps the rest at the remaining
 * range, counts what the output took and reports each new total to the progress callback.
 */
#include "http/output_stream_notifier.h"

#include <algorithm>

namespace orvane::http::detail {

// locked_ is false when this thread already holds the mutex through an outer Lock; such an inner
// Lock then neither locks nor unlocks, and only the outermost one releases the mutex.
AsyncToken::Lock::Lock(AsyncToken& token) : token_(token), locked_(!token.heldHere())
{
    if (!locked_)
        return;
    token_.mutex.lock();
    token_.holder.store(std::this_thread::get_id());
}

AsyncToken::Lock::~Lock()
{
    if (!locked_)
        return;
    // The holder is cleared before the unlock: cleared after it, this store could wipe the id that
    // the next thread to take the mutex has just written.
    token_.holder.store(std::thread::id());
    token_.mutex.unlock();
}

void AsyncToken::waitUntilQuiet(std::chrono::milliseconds timeout)
{
    // A plain unique_lock, not a Lock: wait_for has to release the mutex while it waits, so no
    // holder is recorded. After the timeout it returns even when the predicate is still false, and
    // the caller is not told which case happened.
    boost::unique_lock<boost::mutex> lock(mutex);
    quiet.wait_for(lock, boost::chrono::milliseconds(timeout.count()),
                   [this] { return ownerGone && !transferRunning; });
}

void AsyncToken::markTransferRunning(bool running)
{
    Lock lock(*this);
    transferRunning = running;
    quiet.notify_all();
}

void AsyncToken::markOwnerGone()
{
    Lock lock(*this);
    ownerGone = true;
    quiet.notify_all();
}

OutputStreamNotifier::OutputStreamNotifier(boost::shared_ptr<AsyncToken> token, boost::shared_ptr<OutputStream> output,
                                           boost::function<void(std::uint64_t)> progress) :
    token_(std::move(token)),
    output_(std::move(output)), progress_(std::move(progress))
{
}

size_t OutputStreamNotifier::write(size_t size, char* data)
{
    AsyncToken::Lock lock(*token_);
    if (token_->cancelled || !output_)
        return 0;
    // For example, with skip_ 10 and size 4, all 4 bytes are dropped, skip_ becomes 6, and 4 is
    // returned without touching the output; with skip_ 3 and size 8, 3 are dropped and 5 are
    // wanted.
    const size_t dropped = static_cast<size_t>(std::min<std::uint64_t>(skip_, size));
    skip_ -= dropped;
    if (dropped == size)
        return size;
    const size_t wanted = size - dropped;
    // For example, with remaining_ 2 and wanted 5, only 2 bytes are written and the overrun check
    // below then throws.
    const size_t allowed = static_cast<size_t>(std::min<std::uint64_t>(remaining_, wanted));
    size_t written = 0;
    if (allowed > 0) {
        try {
            written = output_->write(allowed, data + dropped);
        } catch (...) {
            failed_ = true;
            throw;
        }
    }
    if (written < allowed)
        failed_ = true;
    // MaxUint64 means no limit and is never counted down.
    if (remaining_ != MaxUint64)
        remaining_ -= written;
    total_ += written;
    if (written != 0 && progress_)
        progress_(total_);
    // An overrun is reported only when the output took everything it was offered; a short write or
    // a failed output counts as a failure instead.
    if (allowed < wanted && !failed_) {
        overran_ = true;
        throw RangeOverrun();
    }
    return dropped + written;
}

void OutputStreamNotifier::close()
{
    AsyncToken::Lock lock(*token_);
    if (!token_->cancelled && output_)
        output_->close();
}

void OutputStreamNotifier::flush()
{
    AsyncToken::Lock lock(*token_);
    if (token_->cancelled || !output_)
        return;
    try {
        output_->flush();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

} // namespace orvane::http::detail
