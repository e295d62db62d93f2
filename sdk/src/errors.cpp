/*
 * Defines the constructors and message text of the SDK's exception types. orv_error holds the
 * message that what() returns. The derived types set message_ in their constructor bodies, and the
 * media error puts a fixed prefix before any given text.
 */
#include "orvane/errors.h"

namespace orvane::errors {

orv_error::orv_error() : message_("orvane sdk error") {}
orv_error::orv_error(const std::string& message) : message_(message) {}
// Copying carries the boost::exception error info attached with operator<< along with the message.
orv_error::orv_error(const orv_error& other)
    : boost::exception(other), std::exception(other), message_(other.message_) {}
orv_error& orv_error::operator=(const orv_error& other)
{
    boost::exception::operator=(other);
    message_ = other.message_;
    return *this;
}
orv_error::~orv_error() noexcept = default;
// The pointer stays valid while this object lives and message_ is not reassigned.
const char* orv_error::what() const noexcept { return message_.c_str(); }

error::error() = default;
failure::failure(const std::string& message) { message_ = message; }
unexpected::unexpected() { message_ = "unexpected"; }
invalid_pointer::invalid_pointer() { message_ = "invalid pointer"; }
not_implemented::not_implemented() { message_ = "not implemented"; }
invalid_argument::invalid_argument() { message_ = "invalid argument"; }
invalid_operation::invalid_operation() { message_ = "invalid operation"; }
bad_alloc::bad_alloc() { message_ = "bad alloc"; }

namespace media {
error::error() { message_ = "orvane media sdk error"; }
// Example: text "x" gives "orvane media sdk error: x".
error::error(const std::string& text) { message_ = "orvane media sdk error: " + text; }
} // namespace media

} // namespace orvane::errors
