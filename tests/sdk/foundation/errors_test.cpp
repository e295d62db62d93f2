/*
 * Checks the SDK error family: the what() text each type reports, that copies keep both the
 * message and the Boost error_info values attached with <<, which catch clauses each type reaches,
 * and that attached values and the throw location survive BOOST_THROW_EXCEPTION. The local types
 * mimic how media classes derive their own errors, either by setting message_ or by inheriting a
 * default. Both helpers throw through BOOST_THROW_EXCEPTION, so the object caught is Boost's
 * wrapper around the argument, which also derives from boost::exception.
 */
#include "orvane/errors.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

namespace errors = orvane::errors;

namespace {

// Shapes of nested error types that media classes declare.
struct muxer_error : errors::error {
    // message_ set in the constructor becomes what(), and a derived type without its own
    // constructor, such as muxer_write_packet, keeps it.
    muxer_error() { message_ = "muxer : error"; }
};
struct muxer_write_packet : muxer_error {};
// Sets no message, so what() falls back to the media error default.
struct splitter_error : virtual errors::media::error {};
struct direct_error : virtual errors::orv_error {
    direct_error() { message_ = "direct"; }
    ORVANE_COPY_ERROR_MESSAGE(direct_error)
};

// Returns true only if the thrown object is caught as Caught; any other type falls to the
// catch-all and gives false.
template <typename Caught, typename Thrown>
bool caughtAs(const Thrown& error)
{
    try {
        BOOST_THROW_EXCEPTION(error);
    } catch (const Caught&) {
        return true;
    } catch (...) {
        return false;
    }
}

template <typename Thrown>
std::string thrownMessage(const Thrown& error)
{
    try {
        BOOST_THROW_EXCEPTION(error);
    } catch (const std::exception& e) {
        return e.what();
    }
    // Reached only if nothing was thrown; BOOST_THROW_EXCEPTION always throws, so this line only
    // closes the return path.
    return {};
}

} // namespace

TEST(ErrorFamily, ThrownObjectsKeepTheirMessages)
{
    EXPECT_EQ(thrownMessage(errors::error()), "orvane sdk error");
    EXPECT_EQ(thrownMessage(errors::orv_error()), "orvane sdk error");
    EXPECT_EQ(thrownMessage(errors::failure("cannot open a.mp3")), "cannot open a.mp3");
    EXPECT_EQ(thrownMessage(errors::unexpected()), "unexpected");
    EXPECT_EQ(thrownMessage(errors::invalid_pointer()), "invalid pointer");
    EXPECT_EQ(thrownMessage(errors::not_implemented()), "not implemented");
    EXPECT_EQ(thrownMessage(errors::invalid_argument()), "invalid argument");
    EXPECT_EQ(thrownMessage(errors::invalid_operation()), "invalid operation");
    EXPECT_EQ(thrownMessage(errors::bad_alloc()), "bad alloc");
    EXPECT_EQ(thrownMessage(errors::media::error()), "orvane media sdk error");
    // A media error given text reports the default, then a colon and a blank, then the text.
    EXPECT_EQ(thrownMessage(errors::media::error("no streams")), "orvane media sdk error: no streams");
    EXPECT_EQ(thrownMessage(muxer_write_packet()), "muxer : error");
    EXPECT_EQ(thrownMessage(direct_error()), "direct");
    EXPECT_EQ(thrownMessage(splitter_error()), "orvane media sdk error");
}

TEST(ErrorFamily, CopiesKeepMessageAndAttachedValues)
{
    const errors::failure original = errors::failure("cannot size") << boost::errinfo_errno(28);
    const errors::failure copy(original);
    EXPECT_STREQ(copy.what(), "cannot size");
    ASSERT_NE(boost::get_error_info<boost::errinfo_errno>(copy), nullptr);
    EXPECT_EQ(*boost::get_error_info<boost::errinfo_errno>(copy), 28);

    const direct_error direct = direct_error() << boost::errinfo_api_function("swr_init");
    const direct_error directCopy(direct);
    EXPECT_STREQ(directCopy.what(), "direct");
    ASSERT_NE(boost::get_error_info<boost::errinfo_api_function>(directCopy), nullptr);
}

TEST(ErrorFamily, CaughtByEveryBase)
{
    const errors::invalid_operation op;
    EXPECT_TRUE(caughtAs<errors::invalid_operation>(op));
    EXPECT_TRUE(caughtAs<errors::orv_error>(op));
    EXPECT_TRUE(caughtAs<std::exception>(op));
    EXPECT_TRUE(caughtAs<boost::exception>(op));

    EXPECT_TRUE(caughtAs<errors::error>(muxer_write_packet()));
    // muxer_write_packet derives from errors::error, not from failure, so a failure handler misses
    // it.
    EXPECT_FALSE(caughtAs<errors::failure>(muxer_write_packet()));
    EXPECT_TRUE(caughtAs<errors::media::error>(splitter_error()));
    EXPECT_FALSE(caughtAs<errors::failure>(splitter_error()));
}

TEST(ErrorFamily, AttachedValuesAndLocationSurviveTheThrow)
{
    int throwLine = 0;
    try {
        const auto error = errors::failure("cannot open") << boost::errinfo_errno(2)
                           << boost::errinfo_file_name("/tmp/x.avi") << boost::errinfo_api_function("orv_fopen");
        // One line: a macro call over several lines gets the first line's
        // number from GCC and the last one's from clang.
        throwLine = __LINE__ + 1;
        BOOST_THROW_EXCEPTION(error);
    } catch (const errors::orv_error& e) {
        ASSERT_NE(boost::get_error_info<boost::errinfo_errno>(e), nullptr);
        EXPECT_EQ(*boost::get_error_info<boost::errinfo_errno>(e), 2);
        EXPECT_STREQ(*boost::get_error_info<boost::errinfo_api_function>(e), "orv_fopen");
        EXPECT_EQ(*boost::get_error_info<boost::errinfo_file_name>(e), "/tmp/x.avi");
        // The diagnostic text holds the throw site that BOOST_THROW_EXCEPTION recorded: the file
        // name, the function (gtest's TestBody), the line in parentheses, and the what() text.
        const std::string text = boost::diagnostic_information(e);
        EXPECT_NE(text.find("errors_test.cpp"), std::string::npos) << text;
        EXPECT_NE(text.find("TestBody"), std::string::npos) << text;
        EXPECT_NE(text.find("(" + std::to_string(throwLine) + ")"), std::string::npos) << text;
        EXPECT_NE(text.find("cannot open"), std::string::npos) << text;
        // The FAIL below is reached only if the try block ends without throwing.
        return;
    }
    FAIL() << "not caught";
}
