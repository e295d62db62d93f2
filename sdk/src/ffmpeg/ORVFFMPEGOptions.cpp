/*
 * Turns settings keys of the form ffmpeg/<category>/<name>[<type>] into FFmpeg options, set
 * directly on an object through the AVOption API or collected into a dictionary. A regular
 * expression splits each key into the option name and type; apply_options walks the settings, logs
 * each match and warns about options FFmpeg refuses, while create_ffmpeg_dict adds each match as
 * text. show_help_children__ prints an AVClass's options and those of its children.
 */
#include "ffmpeg/ORVFFMPEGOptions.h"

#include "ORVRegexImpl.h"
#include "ffmpeg/ORVFFUtils.h"
#include "orvane/errors.h"
#include "orvane/media/media_settings.h"
#include "orvane/orv_log.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include <boost/lexical_cast.hpp>

#include <cstdio>

namespace orvane::media {

namespace {

// Group 1 captures the option name and group 2 the type, which may be empty; "/threads[int]" gives
// threads and int.
const std::string optionPatternTail = R"(\/([a-zA-Z0-9_:-]+)\[([_a-zA-Z0-9_:-]*)\])";

bool parse_option_key(const std::string& key, const std::string& pattern, std::string& name, std::string& type)
{
    // Empty results: the key as a whole does not match.
    const auto match = MatchRegexResults(key.begin(), key.end(), pattern);
    if (match.empty())
        return false;
    name = match[1].matched ? match[1].str() : std::string();
    type = match[2].matched ? match[2].str() : std::string();
    return true;
}

std::string ffmpeg_error_text(int code)
{
    // Sized by FFmpeg's own maximum for error text.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Returns FFmpeg's result; 0 for a type that sets nothing.
int set_option(void* object, const std::string& name, const std::string& type, const std::string& value)
{
    if (type == "string" || type == "str")
        return av_opt_set(object, name.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
    // Numbers are converted here before FFmpeg sees them, so a bad number throws
    // boost::bad_lexical_cast instead of returning a code.
    if (type == "int" || type == "integer")
        return av_opt_set_int(object, name.c_str(), boost::lexical_cast<long long>(value), AV_OPT_SEARCH_CHILDREN);
    if (type == "float" || type == "double")
        return av_opt_set_double(object, name.c_str(), boost::lexical_cast<double>(value), AV_OPT_SEARCH_CHILDREN);
    // An unknown type is skipped without a warning, since 0 is not a failure.
    return 0;
}

template <typename Parse>
void apply_options(void* object, const boost::shared_ptr<const media_settings>& settings, Parse parse)
{
    if (!settings)
        return;
    for (const auto& [key, value] : *settings) {
        std::string name;
        std::string type;
        if (!parse(key, name, type))
            continue;
        orv_log_record(orv_log_info, "[ffmpeg video encoder] : set param \"", name, "\" : \"", value, "\"");
        // A misspelt option or a refused value would otherwise change the
        // output without a trace.
        if (const int rc = set_option(object, name, type, value); rc < 0)
            orv_log_record(orv_log_warning, "[ffmpeg options] : option \"", name, "\" = \"", value,
                           "\" not set: ", ffmpeg_error_text(rc));
    }
}

} // namespace

bool parse_ffmpeg_video_opt(const std::string& key, std::string& name, std::string& type)
{
    static const std::string pattern = "ffmpeg\\/video" + optionPatternTail;
    return parse_option_key(key, pattern, name, type);
}

bool parse_ffmpeg_video_category_opt(const std::string& key, const std::string& category, std::string& name,
                                     std::string& type)
{
    // The pattern is built again on each call, unlike the cached video pattern.
    return parse_option_key(key, "ffmpeg\\/" + category + optionPatternTail, name, type);
}

void apply_ffmpeg_params(void* object, const std::string& category,
                         const boost::shared_ptr<const media_settings>& settings)
{
    apply_options(object, settings, [&category](const std::string& key, std::string& name, std::string& type) {
        return parse_ffmpeg_video_category_opt(key, category, name, type);
    });
}

void apply_ffmpeg_video_params(void* object, const boost::shared_ptr<const media_settings>& settings)
{
    // Matches the same keys as category "video", with its pattern kept in a static.
    apply_options(object, settings, parse_ffmpeg_video_opt);
}

void create_ffmpeg_dict(AVDictionary** dict, const std::string& category,
                        const boost::shared_ptr<const media_settings>& settings)
{
    if (!settings)
        return;
    for (const auto& [key, value] : *settings) {
        std::string name;
        std::string type;
        if (!parse_ffmpeg_video_category_opt(key, category, name, type))
            continue;
        // Flags 0: a later key with the same name replaces the earlier value.
        if (const int rc = av_dict_set(dict, name.c_str(), value.c_str(), 0); rc < 0)
            BOOST_THROW_EXCEPTION(errors::bad_alloc() << boost::errinfo_errno(-rc)
                                                      << boost::errinfo_api_function("av_dict_set"));
    }
}

void show_help_children__(const AVClass* avClass, int flags)
{
    // The address of the class pointer serves as the object av_opt_show2 expects, one whose first
    // member is an AVClass pointer.
    av_opt_show2(&avClass, nullptr, flags, 0);
    std::putchar('\n');
    void* iterator = nullptr;
    // Recurses into each child, so children of children are printed too.
    while (const AVClass* child = av_opt_child_class_iterate(avClass, &iterator))
        show_help_children__(child, flags);
}

} // namespace orvane::media
