#include "image/jpeg_error_trap.h"

#include "orvane/errors.h"

namespace orvane::image {

JpegErrorTrap::JpegErrorTrap()
{
    jpeg_std_error(&manager_.base);
    manager_.base.error_exit = &JpegErrorTrap::errorExit;
    manager_.base.output_message = &JpegErrorTrap::outputMessage;
    manager_.owner = this;
}

void JpegErrorTrap::errorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<Manager*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    manager->owner->message_ = text;
    std::longjmp(manager->jump, 1);
}

// Warnings (corrupt data that libjpeg recovers from) are not fatal; libjpeg
// would print them to stderr.
void JpegErrorTrap::outputMessage(j_common_ptr) {}

void JpegErrorTrap::raise(const char* apiFunction) const
{
    BOOST_THROW_EXCEPTION(errors::failure(message_.empty() ? std::string("jpeg error") : message_)
                          << boost::errinfo_api_function(apiFunction));
}

} // namespace orvane::image
