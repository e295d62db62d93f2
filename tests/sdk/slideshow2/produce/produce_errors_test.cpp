/*
 * Checks how a caught exception maps to a produce result and to a text. Each case throws inside a
 * helper whose catch-all handler calls the library function while that exception is still current.
 */
#include "slideshow2/produce_errors.h"

#include "orvane/media/audio_encoder.h"
#include "orvane/media/media_muxer.h"
#include "orvane/media/video_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace media = orvane::media;
namespace slideshow2 = orvane::media::slideshow2;
using slideshow2::slideshow_produce;

namespace {

// Nothing thrown yields result_done, so a thrower that fails to throw shows up as a mismatch
// rather than a crash.
slideshow_produce::Result result_of(const std::function<void()>& thrower)
{
    try {
        thrower();
    } catch (...) {
        return slideshow2::result_of_current_exception();
    }
    return slideshow_produce::result_done;
}

// The most specific muxer error wins over its base, and anything the render
// did not foresee is 7.
TEST(ProduceResult, FollowsTheFailingPart)
{
    // error_create_file has its own result, while error_write_trailer maps to result_muxer like
    // the plain muxer error; a std exception and a thrown int both land in result_unexpected.
    const std::pair<std::function<void()>, slideshow_produce::Result> cases[] = {
        {[] { BOOST_THROW_EXCEPTION(media::audio_encoder_queue::error("x")); }, slideshow_produce::result_audio_encoder},
        {[] { BOOST_THROW_EXCEPTION(media::video_encoder_queue::error("x")); }, slideshow_produce::result_video_encoder},
        {[] { BOOST_THROW_EXCEPTION(media::media_muxer::error_create_file()); }, slideshow_produce::result_create_file},
        {[] { BOOST_THROW_EXCEPTION(media::media_muxer::error_write_trailer()); }, slideshow_produce::result_muxer},
        {[] { BOOST_THROW_EXCEPTION(media::media_muxer::error("x")); }, slideshow_produce::result_muxer},
        {[] { BOOST_THROW_EXCEPTION(slideshow2::error_invalid_preset()); }, slideshow_produce::result_invalid_preset},
        {[] { BOOST_THROW_EXCEPTION(slideshow2::error_cancel()); }, slideshow_produce::result_cancel},
        {[] { BOOST_THROW_EXCEPTION(orvane::errors::unexpected()); }, slideshow_produce::result_unexpected},
        {[] { throw std::runtime_error("disk"); }, slideshow_produce::result_unexpected},
        {[] { throw 42; }, slideshow_produce::result_unexpected},
    };
    for (const auto& [thrower, expected] : cases)
        EXPECT_EQ(result_of(thrower), expected);
}

TEST(ProduceResult, DescriptionNamesTheFailure)
{
    const auto describe = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (...) {
            return slideshow2::describe_current_exception();
        }
        // Empty when nothing was thrown.
        return std::string();
    };
    const std::string cancel = describe([] { BOOST_THROW_EXCEPTION(slideshow2::error_cancel()); });
    // rfind at position 0 tests for a prefix; BOOST_THROW_EXCEPTION records the throw site, which
    // is why the test file's name appears in the text.
    EXPECT_EQ(cancel.rfind("error: cancel\n", 0), 0u) << cancel;
    EXPECT_NE(cancel.find("produce_errors_test.cpp"), std::string::npos) << cancel;
    EXPECT_EQ(describe([] { throw std::runtime_error("disk"); }), "error: disk");
    // A std exception shows its what() after "error: "; anything else gets a fixed text.
    EXPECT_EQ(describe([] { throw 42; }), "unexpected error");
}

} // namespace
