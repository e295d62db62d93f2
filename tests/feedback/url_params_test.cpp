// Feedback::UrlParams: the language the site gets, and the parameters added
// to an address.
#include "Feedback/UrlParams.h"

#include "support/qt/service_fixture.h"

#include <QLocale>

using Feedback::UrlParams;

namespace {

// The locale the service is given, and the one it sends to the site.
struct LocaleCase {
    const char* given;
    const char* sent;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << '"' << c.given << '"'; }

class FeedbackUrlParamsLocale : public testing::TestWithParam<LocaleCase> {};

// pt-br, zh-cn and zh-tw with a hyphen, in any letter case, are kept whole with their case.
// Everything else is cut to its first two characters: "de_DE" gives "de", "zh_CN" gives "zh", and
// "x" stays "x".
TEST_P(FeedbackUrlParamsLocale, KeepsThreeRegionalCodesWholeAndCutsTheRest)
{
    EXPECT_EQ(UrlParams::normalizedLocale(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().sent));
}

INSTANTIATE_TEST_SUITE_P(Feedback, FeedbackUrlParamsLocale,
                         testing::Values(LocaleCase{"pt-br", "pt-br"}, LocaleCase{"pt-BR", "pt-BR"},
                                         LocaleCase{"zh-cn", "zh-cn"}, LocaleCase{"ZH-TW", "ZH-TW"},
                                         LocaleCase{"zh_CN", "zh"},   // the underscore form is not in the list
                                         LocaleCase{"de_DE", "de"}, LocaleCase{"de", "de"}, LocaleCase{"EN", "EN"},
                                         LocaleCase{"x", "x"}));

TEST(FeedbackUrlParamsLocaleSystem, EmptyMeansTheSystemLocale)
{
    // An empty locale is replaced by the system locale's name, cut to two characters.
    EXPECT_EQ(UrlParams::normalizedLocale(QString()), QLocale::system().name().left(2));
}

// The service's locale and affiliate, the address and options given, and the address expected
// back.
struct ParamsCase {
    const char* locale;
    const char* affiliate;
    const char* url;
    UrlParams::Options options;
    const char* expected;
};

void PrintTo(const ParamsCase& c, std::ostream* out)
{
    *out << c.locale << ' ' << c.affiliate << " \"" << c.url << "\" " << int(c.options);
}

class FeedbackUrlParams : public framory::test::ServiceTest, public testing::WithParamInterface<ParamsCase> {
protected:
    void TearDown() override { destroy<UrlParams>(); }
};

TEST_P(FeedbackUrlParams, FollowTheOrderAndSkipKeysAlreadyThere)
{
    const ParamsCase& c = GetParam();
    // The service is initialized with the source name, the locale and the affiliate for this case.
    Base::SafeSingletonWithArgs<UrlParams>::initialize(QStringLiteral("framory"), QString::fromUtf8(c.locale),
                                                       QString::fromUtf8(c.affiliate));
    EXPECT_EQ(UrlParams::addParams(QString::fromUtf8(c.url), c.options), QString::fromUtf8(c.expected));
}

constexpr UrlParams::Options kLocale = UrlParams::LocaleOption;
// No options: only source and affiliate can be added.
constexpr UrlParams::Options kNone = {};

// Order is source, then affiliate when it is non-empty, then redirect-locale or download. "en"
// sends no redirect-locale while "EN" does. With "source=" and "affiliate=" already in the
// address, nothing is added. A bare "?" is followed by "&source=".
INSTANTIATE_TEST_SUITE_P(
    Feedback, FeedbackUrlParams,
    testing::Values(
        ParamsCase{"en", "", "https://a.test/p", kLocale, "https://a.test/p?source=framory"},
        ParamsCase{"de_DE", "", "https://a.test/p", kLocale, "https://a.test/p?source=framory&redirect-locale=de"},
        ParamsCase{"de", "aff", "https://a.test/p", kLocale,
                   "https://a.test/p?source=framory&affiliate=aff&redirect-locale=de"},
        ParamsCase{"pt-BR", "", "https://a.test/p", kLocale, "https://a.test/p?source=framory&redirect-locale=pt-BR"},
        ParamsCase{"EN", "", "https://a.test/p", kLocale, "https://a.test/p?source=framory&redirect-locale=EN"},
        ParamsCase{"de", "", "https://a.test/p", kNone, "https://a.test/p?source=framory"},
        ParamsCase{"de", "", "https://a.test/p?x=1", kNone, "https://a.test/p?x=1&source=framory"},
        ParamsCase{"de", "", "https://a.test/p?", kNone, "https://a.test/p?&source=framory"},
        ParamsCase{"de", "aff", "https://a.test/source=x/?affiliate=y", kNone, "https://a.test/source=x/?affiliate=y"},
        ParamsCase{"de", "aff", "https://a.test/p", UrlParams::DownloadOption,
                   "https://a.test/p?source=framory&affiliate=aff&download=true"},
        // Mended: values are percent-encoded (unencoded, "&" started a parameter of its own).
        ParamsCase{"de", "a b&c#", "https://a.test/p", kNone, "https://a.test/p?source=framory&affiliate=a%20b%26c%23"},
        // Mended: the parameters go before the fragment (after it they never reach the site).
        ParamsCase{"de", "", "https://a.test/p#top", kLocale, "https://a.test/p?source=framory&redirect-locale=de#top"},
        ParamsCase{"de", "", "https://a.test/p?x=1#a?b", kNone, "https://a.test/p?x=1&source=framory#a?b"},
        ParamsCase{"de", "", "https://a.test/p#a?b", kNone, "https://a.test/p?source=framory#a?b"},
        ParamsCase{"de", "aff", "", kLocale, ""}));   // no address stays no address

using FeedbackUrlParamsWithoutService = framory::test::ServiceTest;

TEST_F(FeedbackUrlParamsWithoutService, LeaveAddressesAlone)
{
    // No UrlParams service was initialized in this test.
    ASSERT_EQ(UrlParams::instance(), nullptr);
    // Without the service, addParams returns the address unchanged.
    EXPECT_EQ(UrlParams::addParams(QStringLiteral("https://a.test/p"), UrlParams::LocaleOption),
              QStringLiteral("https://a.test/p"));
}

} // namespace
