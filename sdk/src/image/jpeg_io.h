#pragma once
// Failure reporting shared by the JPEG reader and writer.

#include "image/jpeg_error_trap.h"

#include <string>

namespace orvane::image::gil {

// Warning record with the text, then orvane::errors::failure carrying it.
[[noreturn]] void io_error(const std::string& text);

// Routes libjpeg's warnings (premature end of data and the like; decoding
// goes on) to the error record "[jpeg_reader][libjpeg] message : <text>".
void log_libjpeg_messages(JpegErrorTrap& trap);

// After a fatal libjpeg error caught by the trap: error records with
// libjpeg's text, then orvane::errors::error naming the failed call.
[[noreturn]] void raise_libjpeg_fatal(const JpegErrorTrap& trap, const char* apiFunction);

} // namespace orvane::image::gil
