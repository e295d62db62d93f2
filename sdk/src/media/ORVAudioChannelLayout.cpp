/*
 * Holds one table of channel layouts with their names, channel counts and surround flags, which
 * every query scans. from_string matches names without regard to case through a map built once on
 * first use. Equality treats unknown as equal only to itself, and any as equal to every layout
 * except unknown.
 */
#include "orvane/media/audio_format.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <map>

namespace orvane::media {

namespace {

using layout = audio_channel_layout;

// One table entry. A channels value of 0 marks the special layouts.
struct layout_row {
    layout::audio_channel_layout_t value;
    const char* name;
    int channels;
    bool surround;
};

// One channel is FFmpeg's mono (front centre), the only one-channel layout
// that FFmpeg accepts for a single channel.
constexpr layout_row layoutRows[] = {
    {layout::unknown, "unknown", 0, false},     {layout::any, "any", 0, false},
    {layout::none, "", 0, false},               {layout::mono, "mono", 1, false},
    {layout::stereo, "stereo", 2, false},       {layout::surround_3_0, "3.0", 3, true},
    {layout::surround_3_1, "3.1", 4, true},     {layout::surround_5_0, "5.0", 5, true},
    {layout::surround_5_1, "5.1", 6, true},     {layout::surround_6_1, "6.1", 7, true},
    {layout::surround_8_0, "8.0", 8, true},
};

// Linear search. Values absent from the table, such as reserved, give null.
const layout_row* rowOf(layout::audio_channel_layout_t value)
{
    for (const auto& row : layoutRows)
        if (row.value == value)
            return &row;
    return nullptr;
}

} // namespace

audio_channel_layout::audio_channel_layout_t audio_channel_layout::from_string(const std::string& name)
{
    // Built once, on the first call.
    static const std::map<std::string, audio_channel_layout_t> byName = [] {
        std::map<std::string, audio_channel_layout_t> names;
        for (const auto& row : layoutRows)
            names.emplace(row.name, row.value);
        return names;
    }();
    // Lower-cased first, so "STEREO" finds stereo. A name not in the table gives unknown.
    auto it = byName.find(boost::algorithm::to_lower_copy(name));
    return it == byName.end() ? unknown : it->second;
}

// Takes the first row with that count, so 6 gives surround_5_1. Counts of zero or less, or counts
// not in the table such as 9, give unknown.
audio_channel_layout::audio_channel_layout_t audio_channel_layout::layout_from_channels_count(int channels)
{
    for (const auto& row : layoutRows)
        if (row.channels == channels && channels > 0)
            return row.value;
    return unknown;
}

std::string audio_channel_layout::string() const
{
    const layout_row* row = rowOf(value_);
    // A value missing from the table is reported as "unknown".
    return row ? row->name : "unknown";
}

int audio_channel_layout::channels_count() const
{
    const layout_row* row = rowOf(value_);
    return row ? row->channels : 0;
}

bool audio_channel_layout::is_special_value() const
{
    return value_ == unknown || value_ == any || value_ == none || value_ == reserved;
}

bool audio_channel_layout::is_surround() const
{
    const layout_row* row = rowOf(value_);
    return row && row->surround;
}

bool audio_channel_layout::operator==(const audio_channel_layout& other) const
{
    // Checked before any, so unknown compared with any is false.
    if (value_ == unknown || other.value_ == unknown)
        return value_ == other.value_;
    if (value_ == any || other.value_ == any)
        return true;
    return value_ == other.value_;
}

} // namespace orvane::media
