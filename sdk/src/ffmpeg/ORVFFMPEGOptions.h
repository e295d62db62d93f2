#pragma once
// FFmpeg options from the settings map. A key "ffmpeg/<category>/<option>[<type>]"
// sets <option> of an FFmpeg object to the pair's value, for example
// "ffmpeg/video/threads[int]" = "4". Types: "string"/"str", "int"/"integer",
// "float"/"double"; any other type sets nothing. The video encoder reads
// category "video", the container muxer category "muxer".

#include "ffmpeg/av_owners.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane {
class media_settings;
}

namespace orvane::media {

// Whole-key match of "ffmpeg/video/<name>[<type>]"; outputs are changed only on a match.
bool parse_ffmpeg_video_opt(const std::string& key, std::string& name, std::string& type);
// The same for any category; the category text goes into the pattern unescaped.
bool parse_ffmpeg_video_category_opt(const std::string& key, const std::string& category, std::string& name,
                                     std::string& type);

// Sets every option of `category` found in `settings` (key order) on `object`,
// an FFmpeg object whose first member is its AVClass pointer (codec or format
// context), searching its children too, so private options of the codec or
// muxer are reached. An option the object lacks or a value FFmpeg refuses is
// logged as a warning and skipped. Throws boost::bad_lexical_cast for an
// "int" or "float" value that does not convert; options set before it stay.
void apply_ffmpeg_params(void* object, const std::string& category,
                         const boost::shared_ptr<const media_settings>& settings);
// apply_ffmpeg_params of category "video" through parse_ffmpeg_video_opt.
void apply_ffmpeg_video_params(void* object, const boost::shared_ptr<const media_settings>& settings);

// Adds every option of `category` to *dict as text, whatever its type.
void create_ffmpeg_dict(AVDictionary** dict, const std::string& category,
                        const boost::shared_ptr<const media_settings>& settings);

// Prints the options of `avClass` and of its child classes, recursively, to
// standard output; a diagnostic aid.
void show_help_children__(const AVClass* avClass, int flags);

} // namespace orvane::media
