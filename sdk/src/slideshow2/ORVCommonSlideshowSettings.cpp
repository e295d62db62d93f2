/*
 * Applies the slideshow keys of a settings map to the shared slideshow_settings record and derives
 * the frame size and timeline figures from such values. apply_settings visits the keys in a fixed
 * order. For each key present, it stores the value and runs that key's hooks while the locks are
 * held. parse_aspect_str, frame_geometry and derive_timing are free functions with no shared
 * state.
 */
#include "ORVCommonSlideshowSettings.h"

#include "media/rational.h"
#include "orvane/errors.h"
#include "orvane/media/media_settings.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/settings_keys.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>

#include <cfloat>
#include <cmath>
#include <vector>

namespace orvane::media::slideshow2 {

namespace {

// Whether a key also takes the timeline lock.
enum class lock_timeline { no, yes };

} // namespace

common_slideshow_settings_impl::common_slideshow_settings_impl(slide_factory factory)
    : common_slideshow_impl(std::move(factory)), settings_(boost::make_shared<slideshow_settings>())
{
}

void common_slideshow_settings_impl::apply_settings(boost::shared_ptr<media_settings> map)
{
    if (!map)
        return;
    slideshow_settings& record = *settings_;

    // One key: logged, read and stored under the settings lock (and the
    // timeline lock when the key shapes the timeline), hooks still inside.
    auto apply = [&](const char* key, lock_timeline timeline, auto&& store, auto&&... hooks) {
        if (!map->exist(key))
            return;
        orv_log_record(orv_log_info, "[common_slideshow_settings_impl] ", key);
        boost::mutex::scoped_lock settingsLock(settings_mutex_);
        // defer_lock builds the guard unlocked. It is locked only for timeline keys and released
        // either way at the end of the scope.
        boost::mutex::scoped_lock timelineLock(timeline_mutex_, boost::defer_lock);
        if (timeline == lock_timeline::yes)
            timelineLock.lock();
        store(key);
        (hooks(), ...);
    };
    auto format = [this] { on_change_video_format(); };
    auto timeline = [this] { on_change_timing(); };

    apply(keys::kVideoFrameRate, lock_timeline::no,
          [&](const char* key) { record.frame_rate = map->get_param<double>(key); }, format, timeline);
    apply(keys::kFrameAspect, lock_timeline::no,
          [&](const char* key) { record.frame_aspect = parse_aspect_str(map->get_param(key)); }, format);
    apply(keys::kFrameHeight, lock_timeline::no,
          [&](const char* key) { record.frame_height = map->get_param<int>(key); }, format);
    apply(keys::kSlideDuration, lock_timeline::yes,
          [&](const char* key) { record.slide_duration_ms = map->get_param<double>(key) * 1000.0; }, timeline);
    apply(keys::kKenBurns, lock_timeline::no,
          [&](const char* key) { record.ken_burns = map->get_param<bool>(key); }, timeline);
    apply(keys::kFaceDetect, lock_timeline::no,
          [&](const char* key) { record.face_detect = map->get_param<bool>(key); }, timeline);
    apply(keys::kAlignToAudio, lock_timeline::yes,
          [&](const char* key) { record.align_to_audio = map->get_param<bool>(key); }, timeline);
    apply(keys::kTransitionDuration, lock_timeline::no,
          [&](const char* key) { record.transition_duration_ms = map->get_param<double>(key) * 1000.0; },
          timeline);
    apply(keys::kLimitSlides, lock_timeline::yes,
          [&](const char* key) { record.limit_slides = map->get_param<int>(key); }, timeline);
}

// Text with a '/' is read as two integers. Other text is read as a double, and read again with
// commas turned into points if that fails; nearest_rational then approximates it with terms up to
// 255.
orv_rational_t parse_aspect_str(const std::string& text)
{
    if (text.find('/') != std::string::npos) {
        std::vector<std::string> parts;
        // token_compress_on merges adjacent slashes, but "/16/9" still yields three parts and
        // fails, and "16/" leaves an empty part whose cast throws.
        boost::split(parts, text, [](char c) { return c == '/'; }, boost::token_compress_on);
        if (parts.size() != 2)
            BOOST_THROW_EXCEPTION(errors::invalid_operation());
        return {boost::lexical_cast<int>(parts[0]), boost::lexical_cast<int>(parts[1])};
    }
    double value = 0;
    if (!boost::conversion::try_lexical_convert(text, value))
        value = boost::lexical_cast<double>(boost::replace_all_copy(text, ",", "."));
    return nearest_rational(value, 255);
}

bool frame_geometry(double frameHeight, orv_rational_t aspect, int& width, int& height)
{
    if (aspect.den == 0)
        return false;
    // Checked in double before any conversion: a huge or negative aspect or
    // height would overflow the int arithmetic and ask for a frame no encoder
    // takes.
    const double h = std::trunc(frameHeight);
    // The check is written as a negated range test, so a NaN height also fails.
    if (!(h >= 0 && h <= max_frame_side))
        return false;
    // The height is truncated and then made even: 481.7 becomes 481, then 480.
    const int evenHeight = static_cast<int>(h) / 2 * 2;
    // The width rounds to the nearest integer before it is made even: 480 × 16/9 = 853.33 becomes
    // 853, then 852.
    const double w = std::trunc(evenHeight * (static_cast<double>(aspect.num) / aspect.den) + 0.5);
    if (!(w >= 0 && w <= max_frame_side))
        return false;
    width = static_cast<int>(w) / 2 * 2;
    height = evenHeight;
    return true;
}

// Aligns to the soundtrack only when its length is positive and at most DBL_MAX / 2, so the
// DBL_MAX of an unbounded silent track falls back to the slide count. For example, 4 slides of
// 3000 ms give a total of 12000 and slide_ms 3000; aligned to 10000 ms of audio, slide_ms is 2500.
slideshow_timing derive_timing(const slideshow_settings& settings, std::size_t slides, double audio_ms)
{
    slideshow_timing timing;
    timing.transition_ms = settings.transition_duration_ms;
    const double n = static_cast<double>(slides);
    if (settings.align_to_audio && audio_ms > 0 && audio_ms <= DBL_MAX / 2)
        timing.total_ms = audio_ms;
    else
        timing.total_ms = n * settings.slide_duration_ms;
    // With no slides, slide_ms is 0 instead of a division by zero.
    timing.slide_ms = slides > 0 ? timing.total_ms / n : 0.0;
    return timing;
}

} // namespace orvane::media::slideshow2
