/*
 * Turns libjpeg's warnings and fatal errors into log records and SDK exceptions, working through
 * the trap that owns the error manager.
 */
#include "image/jpeg_io.h"

#include "orvane/errors.h"
#include "orvane/orv_log.h"

namespace orvane::image::gil {

namespace {
void outputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    orv_log_record(orv_log_error, "[jpeg_reader][libjpeg] message : ", text);
}
} // namespace

void io_error(const std::string& text)
{
    orv_log_record(orv_log_warning, text);
    BOOST_THROW_EXCEPTION(errors::failure(text));
}

void log_libjpeg_messages(JpegErrorTrap& trap)
{
    // Replaces the trap's silent output_message, so warnings are logged instead of dropped.
    trap.manager()->output_message = &outputMessage;
}

void raise_libjpeg_fatal(const JpegErrorTrap& trap, const char* apiFunction)
{
    orv_log_record(orv_log_error, "[jpeg_reader][libjpeg] fatal error");
    orv_log_record(orv_log_error, "[jpeg_reader][libjpeg] message : ", trap.message());
    // The thrown error carries only the call name; libjpeg's text goes to the log alone.
    BOOST_THROW_EXCEPTION(errors::error() << boost::errinfo_api_function(apiFunction));
}

} // namespace orvane::image::gil
