#include "http/output_stream_notifier.h"

#include <algorithm>

namespace orvane::http::detail {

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
    token_.holder.store(std::thread::id());
    token_.mutex.unlock();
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
    const size_t dropped = static_cast<size_t>(std::min<std::uint64_t>(skip_, size));
    skip_ -= dropped;
    if (dropped == size)
        return size;
    size_t written = 0;
    try {
        written = output_->write(size - dropped, data + dropped);
    } catch (...) {
        failed_ = true;
        throw;
    }
    if (written < size - dropped)
        failed_ = true;
    total_ += written;
    if (written != 0 && progress_)
        progress_(total_);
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
