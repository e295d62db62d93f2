// error_cancel, error_invalid_preset, error_unreadable_photo,
// result_of_current_exception, unreadable_photo_of_current_exception,
// describe_current_exception.

#include "slideshow2/produce_errors.h"

#include "media/media_library.h"
#include "orvane/media/audio_encoder.h"
#include "orvane/media/media_muxer.h"
#include "orvane/media/video_encoder.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

namespace orvane::media::slideshow2 {

// Each error's message is set once here, in its constructor.
error_cancel::error_cancel() { message_ = "cancel"; }

error_invalid_preset::error_invalid_preset() { message_ = "invalid preset"; }

error_unreadable_photo::error_unreadable_photo() { message_ = "unreadable photo"; }

// throw; rethrows the exception being handled, and the catch clauses below turn it into a code in
// order; called outside a handler, throw; ends the program through std::terminate.
slideshow_produce::Result result_of_current_exception() noexcept
{
    try {
        throw;
    } catch (const media_library_error&) {
        return slideshow_produce::result_media_library;
    } catch (const audio_encoder_queue::error&) {
        return slideshow_produce::result_audio_encoder;
    } catch (const video_encoder_queue::error&) {
        return slideshow_produce::result_video_encoder;
    } catch (const media_muxer::error_create_file&) {
        // Placed ahead of the general muxer catch because the first matching handler wins.
        return slideshow_produce::result_create_file;
    } catch (const media_muxer::error&) {
        return slideshow_produce::result_muxer;
    } catch (const error_invalid_preset&) {
        return slideshow_produce::result_invalid_preset;
    } catch (const error_cancel&) {
        return slideshow_produce::result_cancel;
    } catch (const error_unreadable_photo&) {
        return slideshow_produce::result_unreadable_photo;
    } catch (...) {
        // Any other class, including thrown values that are not exception classes, becomes
        // result_unexpected.
        return slideshow_produce::result_unexpected;
    }
}

std::string unreadable_photo_of_current_exception()
{
    try {
        throw;
    } catch (const error_unreadable_photo& e) {
        // An error_unreadable_photo raised without a file name attached yields an empty string.
        const std::string* path = boost::get_error_info<boost::errinfo_file_name>(e);
        return path ? *path : std::string();
    } catch (...) {
        return {};
    }
}

std::string describe_current_exception()
{
    try {
        throw;
    } catch (const errors::orv_error& e) {
        // orv_error gets both its what() text and Boost's diagnostic information; a plain
        // boost::exception gets only the latter, a std::exception only what().
        return std::string("error: ") + e.what() + "\n" + boost::diagnostic_information(e);
    } catch (const boost::exception& e) {
        return "error: " + boost::diagnostic_information(e);
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    } catch (...) {
        return "unexpected error";
    }
}

} // namespace orvane::media::slideshow2
