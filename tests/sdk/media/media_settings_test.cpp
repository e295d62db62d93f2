/*
 * Checks media_settings, a store of string values by key that is created and chained through
 * shared pointers. The tests cover how a missing key differs from an empty value, how typed reads
 * parse their text, and how typed writes format numbers. They also cover how one object is merged
 * into another, how copies stay separate, and how entries print and iterate in key order.
 */
#include "orvane/media/media_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using orvane::media_settings;

namespace {

// Sends the settings through operator<< so a test can compare the whole printed form as one
// string.
std::string printed(const media_settings& settings)
{
    std::ostringstream os;
    os << settings;
    return os.str();
}

} // namespace

TEST(MediaSettings, AbsentAndEmptyValuesAreTold)
{
    auto s = media_settings::create();
    // The untyped getter cannot tell a missing key from an empty value, since both read as "".
    // Only exist and get_param_optional show the difference.
    EXPECT_EQ(s->get_param("missing"), "");
    EXPECT_FALSE(s->get_param_optional("missing"));
    EXPECT_FALSE(s->exist("missing"));

    s->set_param("empty", "");
    EXPECT_TRUE(s->exist("empty"));
    ASSERT_TRUE(s->get_param_optional("empty"));
    EXPECT_EQ(*s->get_param_optional("empty"), "");
    // get_param_or falls back to the default for an empty value as well as for a missing key. A
    // value that is present but unparsable, as the "bad" case shows, throws instead of falling
    // back.
    EXPECT_EQ(s->get_param_or<int>("empty", 7), 7);
    EXPECT_EQ(s->get_param_or<int>("missing", 7), 7);
    EXPECT_EQ(s->get_param_or<std::string>("missing", "dflt"), "dflt");

    s->set_param("bad", "x");
    EXPECT_THROW(s->get_param_or<int>("bad", 7), boost::bad_lexical_cast);
}

TEST(MediaSettings, IntReadsFollowLexicalRules)
{
    auto s = media_settings::create();
    // set_param returns the object's own shared pointer, so calls chain.
    s->set_param("a", "42")->set_param("b", "+42")->set_param("c", "-42");
    EXPECT_EQ(s->get_param<int>("a"), 42);
    EXPECT_EQ(s->get_param<int>("b"), 42);
    EXPECT_EQ(s->get_param<int>("c"), -42);
    // Each of these fails: a leading space, a fraction, empty text, and trailing characters.
    // 2147483648 is one past the largest 32-bit int, so it overflows.
    for (const char* bad : {" 42", "42.0", "", "2147483648", "4x"}) {
        s->set_param("bad", bad);
        EXPECT_THROW(s->get_param<int>("bad"), boost::bad_lexical_cast) << '"' << bad << '"';
    }
    // Unlike get_param_or, a typed read of a missing key parses "" and throws.
    EXPECT_THROW(s->get_param<int>("missing"), boost::bad_lexical_cast);
}

TEST(MediaSettings, BoolReadsAcceptOnlyDigits)
{
    auto s = media_settings::create();
    // "001" reads as true, as "1" does, while the word "true" is refused.
    s->set_param("one", "1")->set_param("padded", "001")->set_param("zero", "0")->set_param("word", "true");
    EXPECT_TRUE(s->get_param<bool>("one"));
    EXPECT_TRUE(s->get_param<bool>("padded"));
    EXPECT_FALSE(s->get_param<bool>("zero"));
    EXPECT_THROW(s->get_param<bool>("word"), boost::bad_lexical_cast);
}

TEST(MediaSettings, DoubleReadsRetryWithDecimalComma)
{
    auto s = media_settings::create();
    // "1,5" fails the first parse and succeeds when the comma is taken as the decimal point,
    // giving 1.5. "abc" fails both tries.
    s->set_param("comma", "1,5")->set_param("dot", "2.25")->set_param("word", "abc")->set_param("inf", "inf");
    EXPECT_DOUBLE_EQ(s->get_param<double>("comma"), 1.5);
    EXPECT_DOUBLE_EQ(s->get_param<double>("dot"), 2.25);
    EXPECT_TRUE(std::isinf(s->get_param<double>("inf")));
    EXPECT_THROW(s->get_param<double>("word"), boost::bad_lexical_cast);
    EXPECT_THROW(s->get_param<double>("missing"), boost::bad_lexical_cast);
}

TEST(MediaSettings, TypedWritesUseSeventeenDigits)
{
    auto s = media_settings::create();
    // With 17 significant digits, 0.1 prints as "0.10000000000000001" and 25.0 prints as "25" with
    // no trailing zeros. NaN and negative infinity print as "nan" and "-inf".
    s->set_param<double>("d25", 25.0)
        ->set_param<double>("half", 0.5)
        ->set_param<double>("tenth", 0.1)
        ->set_param<double>("nan", std::numeric_limits<double>::quiet_NaN())
        ->set_param<double>("ninf", -std::numeric_limits<double>::infinity())
        ->set_param<int>("neg", -3)
        ->set_param<unsigned int>("big", 4000000000u);
    EXPECT_EQ(s->get_param("d25"), "25");
    EXPECT_EQ(s->get_param("half"), "0.5");
    EXPECT_EQ(s->get_param("tenth"), "0.10000000000000001");
    EXPECT_EQ(s->get_param("nan"), "nan");
    EXPECT_EQ(s->get_param("ninf"), "-inf");
    EXPECT_EQ(s->get_param("neg"), "-3");
    EXPECT_EQ(s->get_param("big"), "4000000000");
    // A written double reads back as the same number.
    EXPECT_EQ(s->get_param<double>("tenth"), 0.1);
    // create<double>(key, value) makes a settings object with one entry in a single call.
    EXPECT_EQ(media_settings::create<double>("rate", 29.97)->get_param<double>("rate"), 29.97);
}

TEST(MediaSettings, ApplyFromOverwritesAndKeeps)
{
    // apply_from writes every key of the other object over this one: "a" becomes "1" and "b",
    // which the other lacks, stays "2".
    auto base = media_settings::create()->set_param("a", "0")->set_param("b", "2");
    auto over = media_settings::create<int>("a", 1);
    base->apply_from(over);
    EXPECT_EQ(base->get_param("a"), "1");
    EXPECT_EQ(base->get_param("b"), "2");
    // A null source leaves the settings unchanged.
    base->apply_from(boost::shared_ptr<const media_settings>());
    EXPECT_EQ(printed(*base), R"({"a":"1";"b":"2"})");
}

TEST(MediaSettings, CopiesAreIndependent)
{
    auto original = media_settings::create<int>("k", 1);
    // duplicate and create(pointer) both make a separate copy, so the later change to the original
    // shows in neither. create from a null pointer gives empty settings.
    auto dup = original->duplicate();
    auto made = media_settings::create(original);
    original->set_param("k", "2");
    EXPECT_EQ(dup->get_param("k"), "1");
    EXPECT_EQ(made->get_param("k"), "1");
    EXPECT_EQ(printed(*media_settings::create(boost::shared_ptr<media_settings>())), "{}");
}

TEST(MediaSettings, PrintsAndIteratesInKeyOrder)
{
    // Entries are ordered by key, not by insertion: "audio-codec" prints first although it was set
    // last.
    auto s = media_settings::create()->set_param("video-frame-rate", "25")->set_param("audio-codec", "aac");
    EXPECT_EQ(printed(*s), R"({"audio-codec":"aac";"video-frame-rate":"25"})");
    EXPECT_EQ(printed(*media_settings::create()), "{}");

    auto it = s->begin();
    auto first = it++;
    EXPECT_EQ(first->first, "audio-codec");
    EXPECT_EQ((*it).second, "25");
    EXPECT_TRUE(++it == s->end());
    first = s->begin();
    EXPECT_TRUE(first == s->begin());
}

TEST(MediaSettings, ChainingNeedsSharedOwnership)
{
    // set_param returns a shared pointer to the object itself, which needs the object to be owned
    // by a shared pointer. On a plain local object that throws bad_weak_ptr.
    struct unowned : media_settings {};
    unowned s;
    EXPECT_THROW(s.set_param("k", "v"), boost::bad_weak_ptr);
}
