#pragma once
// How a block of PCM samples is laid out: sample rate, sample format, channel
// count and channel layout (FFmpeg's 64-bit channel mask, 0 when not given).
// Formats never change after creation and may be shared between threads.

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/types.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane {
class media_settings;
}

namespace orvane::media {

class audio_decoder_info;

// "FLTP" -> 8; any other text (lower case too) or null -> -1.
orv_sample_format_t audio_sample_format(const char* name);
orv_sample_format_t audio_sample_format(const std::string& name);
// 9 -> "DBLP"; "" outside 0..9.
std::string audio_sample_format(orv_sample_format_t format);

class audio_format;
using audio_format_ptr = boost::shared_ptr<audio_format>;

class audio_format : private interface_base {
public:
    class Impl;

    // Settings keys of serialize and create from settings.
    static const std::string optSampleRate;      // "audio-sample-rate"
    static const std::string optSampleFormat;    // "audio-sample-format"
    static const std::string optChannelsCount;   // "audio-channels-count"
    static const std::string optChannelLayout;   // "audio-channel-layout"

    class invalid_format : public errors::error {
    public:
        invalid_format();
    };

    // Values are stored as given, not validated.
    static audio_format_ptr create(int sample_rate, orv_sample_format_t sample_format,
                                   int channels_count, int64_t channel_layout);
    static audio_format_ptr create(int sample_rate, orv_sample_format_t sample_format,
                                   int channels_count);
    static audio_format_ptr create(const boost::shared_ptr<const audio_format>& other);
    // The decoder's sample rate, sample format, channel count and layout.
    // Throws errors::invalid_pointer for null.
    static audio_format_ptr create(const audio_decoder_info* info);
    // Throws boost::bad_lexical_cast for a missing or bad rate, channel count
    // or layout; an unknown sample-format name gives -1.
    static audio_format_ptr create(const boost::shared_ptr<const media_settings>& settings);
    static boost::shared_ptr<media_settings> serialize(const boost::shared_ptr<const audio_format>& format);

    audio_format_ptr duplicate() const;
    audio_format_ptr clone() const { return duplicate(); }

    virtual ~audio_format();
    audio_format(const audio_format&) = delete;
    audio_format& operator=(const audio_format&) = delete;

    orv_sample_format_t get_sample_format() const;
    int64_t get_channel_layout() const;
    int get_channels_count() const;
    int get_sample_rate() const;
    // -1 for a sample format outside the table.
    int get_bits_per_sample() const;
    // Bytes of one sample instant across all channels; 0 for an unknown format.
    int get_sample_align() const;

    // samples x bits / 8 x channels; 0 for an unknown sample format.
    static size_t size_bytes(const boost::shared_ptr<const audio_format>& format, size_t samples);

protected:
    explicit audio_format(Impl* impl);

private:
    Impl* impl_;
};

// Bits per sample of a sample format (-1 outside the table), and whether its
// channels are stored in separate planes.
int audio_sample_format_bits(orv_sample_format_t format);
bool audio_sample_format_planar(orv_sample_format_t format);

// The SDK's named channel layouts; the numbers are FFmpeg channel masks.
class audio_channel_layout {
public:
    enum audio_channel_layout_t : int32_t {
        unknown = -2,
        any = -1,
        none = 0,
        stereo = 3,
        mono = 4,            // front centre
        surround_3_0 = 7,
        surround_3_1 = 15,
        surround_5_0 = 1543,
        surround_5_1 = 1551,
        surround_6_1 = 1807,
        surround_8_0 = 1847,
        reserved = 1848,     // special value without a name
    };

    audio_channel_layout(audio_channel_layout_t value = none) : value_(value) {}
    explicit audio_channel_layout(const std::string& name) : value_(from_string(name)) {}

    // Case-insensitive; "unknown" for a name not in the table.
    static audio_channel_layout_t from_string(const std::string& name);
    // 1 -> "mono", 2 -> "stereo", 3..8 -> "3.0" … "8.0", else "unknown".
    static audio_channel_layout_t layout_from_channels_count(int channels);

    audio_channel_layout_t value() const { return value_; }
    std::string string() const;
    int channels_count() const;
    bool is_unknown() const { return value_ == unknown; }
    bool is_special_value() const;
    bool is_surround() const;

    // "unknown" equals only "unknown"; otherwise "any" equals everything.
    bool operator==(const audio_channel_layout& other) const;
    bool operator!=(const audio_channel_layout& other) const { return !(*this == other); }
    bool operator<(const audio_channel_layout& other) const { return value_ < other.value_; }
    bool operator>(const audio_channel_layout& other) const { return value_ > other.value_; }
    bool operator<=(const audio_channel_layout& other) const { return value_ <= other.value_; }
    bool operator>=(const audio_channel_layout& other) const { return value_ >= other.value_; }

private:
    audio_channel_layout_t value_;
};

} // namespace orvane::media
