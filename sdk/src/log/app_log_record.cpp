/*
 * Wraps an opened Boost.Log record together with the stream that fills its message. Callers write
 * through stream(), and push() then hands the record to the logging core and leaves the log_record
 * empty.
 */
#include "log/app_log_record.h"

#include <boost/log/core/core.hpp>

namespace orvane {

// toBoost converts by a plain cast, so these values must match Boost's levels.
static_assert(static_cast<int>(severity::trace) == boost::log::trivial::trace &&
              static_cast<int>(severity::info) == boost::log::trivial::info &&
              static_cast<int>(severity::fatal) == boost::log::trivial::fatal);

namespace aux {

log_record::log_record() noexcept = default;
log_record::log_record(std::unique_ptr<impl> opened) noexcept : impl_(std::move(opened)) {}
log_record::log_record(log_record&&) noexcept = default;
log_record& log_record::operator=(log_record&&) noexcept = default;
log_record::~log_record() = default;

// Needs a non-empty record, because impl_ is dereferenced without a check.
std::ostream& log_record::stream() { return impl_->stream.stream(); }

void log_record::push()
{
    if (!impl_)
        return;
    // Flushing before detaching moves text still buffered in the stream into the message.
    // Resetting impl_ afterwards makes a second push do nothing.
    impl_->stream.flush();
    impl_->stream.detach_from_record();
    boost::log::core::get()->push_record(std::move(impl_->record));
    impl_.reset();
}

} // namespace aux

aux::log_record app_log::wrap(boost::log::record&& opened)
{
    if (!opened)
        return {};
    return aux::log_record(std::make_unique<aux::log_record::impl>(std::move(opened)));
}

} // namespace orvane
