/*
 * Tests how settings keys of the form ffmpeg/<category>/<name>[<type>] become FFmpeg options. The
 * parameterised suite checks the key parser on its own. The other tests apply whole settings to a
 * libx264 codec context or an mp4 muxer context and read the options back through av_opt,
 * including the child objects that hold private options. They also cover conversion errors, which
 * throw and leave later keys unset, and unknown or refused options, which are logged and skipped.
 */
#include "ffmpeg/ORVFFMPEGOptions.h"
#include "support/encode_fixtures.h"
#include "support/log_capture.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

namespace media = orvane::media;
using orvane::media_settings;

namespace {

// The expected parse result: whether the key matches, and the name and type written out, or the
// "untouched" sentinel when nothing is written.
struct key_case {
    const char* key;
    bool matches;
    const char* name;
    const char* type;
};

// Names each parameterised case after its key in gtest output.
void PrintTo(const key_case& c, std::ostream* os)
{
    *os << c.key;
}

class OptionKey : public testing::TestWithParam<key_case> {};

// An x264 context: its private options ("crf", "preset") sit behind the context.
struct x264Context {
    // Allocates a context for libx264 without opening it; its options can still be set and read.
    x264Context() : context(avcodec_alloc_context3(avcodec_find_encoder_by_name("libx264"))) {}
    int64_t integer(const char* name) const
    {
        int64_t value = 0;
        // AV_OPT_SEARCH_CHILDREN reaches the codec's private options as well as the context's own.
        // A negative return fails the test, and 0 is returned instead.
        EXPECT_GE(av_opt_get_int(context.get(), name, AV_OPT_SEARCH_CHILDREN, &value), 0) << name;
        return value;
    }
    double real(const char* name) const
    {
        double value = 0;
        EXPECT_GE(av_opt_get_double(context.get(), name, AV_OPT_SEARCH_CHILDREN, &value), 0) << name;
        return value;
    }
    media::ffmpeg::codec_context_ptr context;
};

} // namespace

TEST_P(OptionKey, MatchesTheWholeKey)
{
    const auto c = GetParam();
    std::string name = "untouched";
    std::string type = "untouched";
    // On a match the parser writes name and type; otherwise both strings keep the sentinel.
    EXPECT_EQ(media::parse_ffmpeg_video_opt(c.key, name, type), c.matches);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(type, c.type);
    // The category form with "video" agrees.
    std::string categoryName = "untouched";
    std::string categoryType = "untouched";
    // The category form with "video" must give the same result; only the name is compared here.
    EXPECT_EQ(media::parse_ffmpeg_video_category_opt(c.key, "video", categoryName, categoryType), c.matches);
    EXPECT_EQ(categoryName, c.name);
}

// The whole key must match. Text after the bracket fails, as do an empty name, another category,
// and a prefix before ffmpeg. An empty type still matches.
INSTANTIATE_TEST_SUITE_P(Keys, OptionKey, testing::Values(
    key_case{"ffmpeg/video/threads[int]", true, "threads", "int"},
    key_case{"ffmpeg/video/x264-params[str]", true, "x264-params", "str"},
    key_case{"ffmpeg/video/crf[]", true, "crf", ""},
    key_case{"ffmpeg/video/crf[float]x", false, "untouched", "untouched"},
    key_case{"ffmpeg/video/[int]", false, "untouched", "untouched"},
    key_case{"ffmpeg/muxer/movflags[str]", false, "untouched", "untouched"},
    key_case{"xffmpeg/video/threads[int]", false, "untouched", "untouched"}));

TEST(FFmpegOptions, SetsTypedOptionsOfTheCodecAndItsPrivatePart)
{
    x264Context x264;
    auto settings = media_settings::create("ffmpeg/video/threads[int]", "4");
    // The type spellings int, integer, float and string are all accepted, and "+7" parses as 7.
    settings->set_param("ffmpeg/video/crf[float]", "0.5")
        ->set_param("ffmpeg/video/g[integer]", "+7")
        ->set_param("ffmpeg/video/qmin[int]", "-1")
        ->set_param("ffmpeg/video/preset[string]", "ultrafast")
        ->set_param("ffmpeg/video/qmax[]", "12")          // no type: nothing set
        ->set_param("ffmpeg/muxer/qcomp[float]", "0.1");  // another category
    // Only keys in the video category are applied, so the muxer key has no effect.
    media::apply_ffmpeg_params(x264.context.get(), "video", settings);
    EXPECT_EQ(x264.context->thread_count, 4);
    EXPECT_DOUBLE_EQ(x264.real("crf"), 0.5);
    EXPECT_EQ(x264.context->gop_size, 7);
    EXPECT_EQ(x264.context->qmin, -1);
    // Only inequality is checked: an empty type means the key is skipped, so 12 must not arrive.
    EXPECT_NE(x264.context->qmax, 12);
    EXPECT_NE(x264.context->qcompress, 0.1f);
    char* preset = nullptr;
    // av_opt_get allocates the string, which is freed with av_free after the comparison.
    ASSERT_GE(av_opt_get(x264.context.get(), "preset", AV_OPT_SEARCH_CHILDREN, reinterpret_cast<uint8_t**>(&preset)),
              0);
    EXPECT_STREQ(preset, "ultrafast");
    av_free(preset);
}

TEST(FFmpegOptions, BadNumbersStopTheWalk)
{
    // An integer option given a decimal, an empty or a word value fails lexical conversion.
    for (const char* value : {"7.5", "", "seven"}) {
        x264Context x264;
        // This unknown option comes first and does not stop the walk; the bad g value does, so
        // threads after it stays unset.
        auto settings = media_settings::create("ffmpeg/video/a[int]", "1");   // "a" is no option
        settings->set_param("ffmpeg/video/g[int]", value)->set_param("ffmpeg/video/threads[int]", "3");
        EXPECT_THROW(media::apply_ffmpeg_params(x264.context.get(), "video", settings), boost::bad_lexical_cast);
        EXPECT_NE(x264.context->thread_count, 3) << "keys after the bad one stay unset";
    }
    x264Context x264;
    // The double parse expects a dot, so "0,5" fails too.
    EXPECT_THROW(media::apply_ffmpeg_params(x264.context.get(), "video",
                                            media_settings::create("ffmpeg/video/crf[double]", "0,5")),
                 boost::bad_lexical_cast);
}

TEST(FFmpegOptions, UnknownOrRefusedOptionIsLoggedAndSkipped)
{
    framory::test::LogCapture warnings(orvane::orv_log_warning);
    framory::test::LogCapture infos(orvane::orv_log_info);
    x264Context x264;
    auto settings = media_settings::create("ffmpeg/video/aaa-no-such[int]", "1");
    // -5 is below the range of x264's "crf".
    settings->set_param("ffmpeg/video/crf[float]", "-5")->set_param("ffmpeg/video/threads[int]", "2");
    media::apply_ffmpeg_video_params(x264.context.get(), settings);
    EXPECT_EQ(x264.context->thread_count, 2);
    // Each option that is set is logged at info level with its name and value.
    EXPECT_NE(infos.text().find("[ffmpeg video encoder] : set param \"threads\" : \"2\""), std::string::npos);
    const std::string text = warnings.text();
    EXPECT_NE(text.find("\"aaa-no-such\""), std::string::npos) << text;
    // The warning for the unknown option carries FFmpeg's own error text.
    EXPECT_NE(text.find("Option not found"), std::string::npos) << text;
    EXPECT_NE(text.find("\"crf\" = \"-5\" not set"), std::string::npos) << text;
}

TEST(FFmpegOptions, MuxerCategoryReachesTheMuxersPrivateOptions)
{
    AVFormatContext* raw = nullptr;
    // An output context for mp4 with no file; movflags belongs to the mp4 muxer's private options.
    ASSERT_GE(avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr), 0);
    media::ffmpeg::format_context_ptr context(raw);
    media::apply_ffmpeg_params(context.get(), "muxer", media_settings::create("ffmpeg/muxer/movflags[str]", "faststart"));
    int64_t flags = 0;
    ASSERT_GE(av_opt_get_int(context.get(), "movflags", AV_OPT_SEARCH_CHILDREN, &flags), 0);
    // "faststart" is a named flag that FFmpeg turns into a bit, so only a non-zero value is
    // checked.
    EXPECT_NE(flags, 0);

    AVDictionary* dict = nullptr;
    // create_ffmpeg_dict fills an options dictionary instead of setting fields, and the value
    // stays text.
    media::create_ffmpeg_dict(&dict, "muxer", media_settings::create("ffmpeg/muxer/movflags[str]", "faststart"));
    media::ffmpeg::dictionary_ptr owned(dict);
    ASSERT_TRUE(av_dict_get(dict, "movflags", nullptr, 0));
    EXPECT_STREQ(av_dict_get(dict, "movflags", nullptr, 0)->value, "faststart");
}
