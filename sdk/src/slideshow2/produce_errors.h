#pragma once
// error_cancel, error_invalid_preset, error_unreadable_photo and the mapping
// of a render's failures to the producer's result codes.

#include "orvane/errors.h"
#include "orvane/slideshow2/slideshow_produce.h"

namespace orvane::media::slideshow2 {

// what(): "cancel"; raised by the render once it notices a cancel.
class error_cancel : public virtual errors::orv_error {
public:
    error_cancel();
    ORVANE_COPY_ERROR_MESSAGE(error_cancel)
};

// what(): "invalid preset"; the preset name is not in the preset table.
class error_invalid_preset : public virtual errors::orv_error {
public:
    error_invalid_preset();
    ORVANE_COPY_ERROR_MESSAGE(error_invalid_preset)
};

// what(): "unreadable photo"; a slide's photo could not be read when a frame
// needed it. Raised by the photo cache with the photo's path attached
// (boost::errinfo_file_name).
class error_unreadable_photo : public virtual errors::orv_error {
public:
    error_unreadable_photo();
    ORVANE_COPY_ERROR_MESSAGE(error_unreadable_photo)
};

// Called inside a catch block: the result code of the exception being
// handled, the first matching class deciding (a muxer's create-file error is
// 5 before any other muxer error is 6, anything unknown is 7).
slideshow_produce::Result result_of_current_exception() noexcept;

// Called inside a catch block: the path of the photo an
// error_unreadable_photo names; "" for any other exception.
std::string unreadable_photo_of_current_exception();

// Called inside a catch block: "error: " and what the exception says, with
// Boost's diagnostic information when it carries one; "unexpected error" for
// anything that is not an exception class.
std::string describe_current_exception();

} // namespace orvane::media::slideshow2
