// Gui::UnicodeFontConverter: the restyling rules on code points, the
// attributes read back from a styled text, and a sweep of every letter in
// every alphabet checked against python3's unicodedata.
#include "Gui/UnicodeFontConverter.h"
#include "signal_log.h"
#include "support/qt/qt_print.h"
#include "support/run_process.h"

#include <QVector>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using framory::test::SignalLog;
using Gui::UnicodeFontConverter;
using Family = UnicodeFontConverter::FontFamily;
using Style = UnicodeFontConverter::Style;
using Weight = UnicodeFontConverter::Weight;

// Code points above the Basic Multilingual Plane become surrogate pairs, so comparisons below go
// through toUcs4() rather than through QString lengths.
QString fromCodePoints(std::initializer_list<uint> codePoints)
{
    const QVector<uint> units(codePoints);
    return QString::fromUcs4(units.constData(), units.size());
}

// A converter with each of its six notify signals logged under a short name. Tests then compare
// emission order as a string list taken from the log.
struct Watched {
    Watched()
    {
        log.watch(&converter, &UnicodeFontConverter::fontFamilyChanged, "fontFamily");
        log.watch(&converter, &UnicodeFontConverter::styleChanged, "style");
        log.watch(&converter, &UnicodeFontConverter::weightChanged, "weight");
        log.watch(&converter, &UnicodeFontConverter::textChanged, "text");
        log.watch(&converter, &UnicodeFontConverter::textFontChanged, "textFont");
        log.watch(&converter, &UnicodeFontConverter::isSupportedChanged, "isSupported");
    }
    UnicodeFontConverter converter;
    SignalLog log;
};

// One restyling step: write an attribute and read the text back.
struct Step {
    // Which setter the step calls.
    enum Attribute { FamilyStep, StyleStep, WeightStep } attribute;
    // Kept as a plain int so a case can pass a value outside the enumerations; it is cast to
    // Family, Style or Weight when applied.
    int value;
    // The whole text expected after this step.
    QString expected;
};

struct Case {
    const char* name;
    QString text;
    std::vector<Step> steps;
};

TEST(GuiUnicodeFontConverter, RestylesLettersAndLeavesEverythingElse)
{
    // The two letters differ in family, style and weight, to check that writing one attribute
    // leaves the others as they are.
    const QString mixed = fromCodePoints({0x1D5D4, 0x1D44F});  // sans-serif bold A, italic b
    // Steps within a case build on each other. In "Bob", cursive then bold gives bold script;
    // normal weight returns the same script letters as the first step, and normal style restores
    // plain "Bob". Italic h maps to a single Letterlike code point and back.
    const Case cases[] = {
        {"bold words with punctuation and digits",
         QStringLiteral("He, 42 !"),
         {{Step::WeightStep, UnicodeFontConverter::BoldWeight, fromCodePoints({0x1D407, 0x1D41E, ',', ' ', '4', '2', ' ', '!'})}}},
        {"italic h is the Planck constant, and back",
         QStringLiteral("h"),
         {{Step::StyleStep, UnicodeFontConverter::ItalicStyle, fromCodePoints({0x210E})},
          {Step::StyleStep, UnicodeFontConverter::NormalStyle, QStringLiteral("h")}}},
        {"script letters from Letterlike Symbols, bold script has none",
         QStringLiteral("Bob"),
         {{Step::StyleStep, UnicodeFontConverter::CursiveStyle, fromCodePoints({0x212C, 0x2134, 0x1D4B7})},
          {Step::WeightStep, UnicodeFontConverter::BoldWeight, fromCodePoints({0x1D4D1, 0x1D4F8, 0x1D4EB})},
          {Step::WeightStep, UnicodeFontConverter::NormalWeight, fromCodePoints({0x212C, 0x2134, 0x1D4B7})},
          {Step::StyleStep, UnicodeFontConverter::NormalStyle, QStringLiteral("Bob")}}},
        {"no sans-serif script exists",
         fromCodePoints({0x212C, 0x2134}),
         {{Step::FamilyStep, UnicodeFontConverter::SansSerif, fromCodePoints({0x212C, 0x2134})}}},
        {"the characters between Z and a stay",
         QStringLiteral("[\\]^_`"),
         {{Step::WeightStep, UnicodeFontConverter::BoldWeight, QStringLiteral("[\\]^_`")}}},
        {"a mixed text keeps its mixture but for the attribute written",
         mixed,
         {{Step::WeightStep, UnicodeFontConverter::BoldWeight, fromCodePoints({0x1D5D4, 0x1D483})},
          {Step::FamilyStep, UnicodeFontConverter::SansSerif, fromCodePoints({0x1D5D4, 0x1D657})}}},
        {"other scripts and emoji stay",
         QStringLiteral("Ж😀é"),
         {{Step::WeightStep, UnicodeFontConverter::BoldWeight, QStringLiteral("Ж😀é")}}},
        {"a value outside the enumerations leaves the letters",
         QStringLiteral("Ab"),
         {{Step::StyleStep, 7, QStringLiteral("Ab")}}},
    };
    // Each case starts on a fresh converter, and each step works on the text the previous step
    // left.
    for (const Case& c : cases) {
        UnicodeFontConverter converter;
        converter.setText(c.text);
        for (const Step& step : c.steps) {
            switch (step.attribute) {
            case Step::FamilyStep: converter.setFontFamily(Family(step.value)); break;
            case Step::StyleStep: converter.setStyle(Style(step.value)); break;
            case Step::WeightStep: converter.setWeight(Weight(step.value)); break;
            }
            // Code points are compared, so a wrong letter outside the Basic Multilingual Plane
            // shows as one value instead of as surrogate halves.
            EXPECT_EQ(converter.text().toUcs4(), step.expected.toUcs4()) << c.name << ", step value " << step.value;
        }
    }
}

TEST(GuiUnicodeFontConverter, ReadsTheAttributesAllLettersShare)
{
    // The attributes expected after setText alone, and whether the text holds any letter the
    // converter can style.
    struct Reading {
        const char* name;
        QString text;
        Family family;
        Style style;
        Weight weight;
        bool supported;
    };
    // When the letters disagree on an attribute, it reads as Serif, NormalStyle or NormalWeight,
    // as for the sans bold A next to the italic b. Blanks and digits carry no letters and read as
    // unsupported, and punctuation between letters does not disturb the reading.
    const Reading readings[] = {
        {"bold serif", fromCodePoints({0x1D407, ' ', 0x1D41E, '!'}), UnicodeFontConverter::Serif,
         UnicodeFontConverter::NormalStyle, UnicodeFontConverter::BoldWeight, true},
        {"sans bold italic", fromCodePoints({0x1D63C, 0x1D657}), UnicodeFontConverter::SansSerif,
         UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::BoldWeight, true},
        {"letterlike script", fromCodePoints({0x212C, 0x1D4B7}), UnicodeFontConverter::Serif,
         UnicodeFontConverter::CursiveStyle, UnicodeFontConverter::NormalWeight, true},
        {"sans bold A then italic b differ everywhere", fromCodePoints({0x1D5D4, 0x1D44F}),
         UnicodeFontConverter::Serif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::NormalWeight, true},
        {"blanks", QStringLiteral("   "), UnicodeFontConverter::Serif, UnicodeFontConverter::NormalStyle,
         UnicodeFontConverter::NormalWeight, false},
        {"digits", QStringLiteral("2026"), UnicodeFontConverter::Serif, UnicodeFontConverter::NormalStyle,
         UnicodeFontConverter::NormalWeight, false},
    };
    for (const Reading& r : readings) {
        UnicodeFontConverter converter;
        // Start from other attributes so that the reading has to reset them.
        converter.setText(fromCodePoints({0x1D63C}));
        converter.setText(r.text);
        // Each attribute is read back from the text just written, not kept from the earlier styled
        // letter.
        EXPECT_EQ(converter.fontFamily(), r.family) << r.name;
        EXPECT_EQ(converter.style(), r.style) << r.name;
        EXPECT_EQ(converter.weight(), r.weight) << r.name;
        EXPECT_EQ(converter.isSupported(), r.supported) << r.name;
    }
}

TEST(GuiUnicodeFontConverter, SignalsOfWritesAndRestyling)
{
    Watched w;
    // The style is stored and signalled although an empty text has nothing to restyle.
    w.converter.setStyle(UnicodeFontConverter::ItalicStyle);
    EXPECT_EQ(w.log.take(), QStringList{"style"}) << "an empty text is not restyled";

    w.converter.setText(QStringLiteral("Hi"));
    // Writing text emits text and isSupported, then the three attributes read back from it, but no
    // textFont.
    EXPECT_EQ(w.log.take(), (QStringList{"text", "isSupported", "fontFamily", "style", "weight"}));
    EXPECT_EQ(w.converter.style(), UnicodeFontConverter::NormalStyle) << "writing the text does not restyle it";
    // The same text again emits nothing at all.
    w.converter.setText(QStringLiteral("Hi"));
    EXPECT_TRUE(w.log.take().isEmpty());

    w.converter.setWeight(UnicodeFontConverter::BoldWeight);
    // A weight write emits weight, then text for the restyled string, then the three read-back
    // attributes, weight among them again, and finally textFont.
    EXPECT_EQ(w.log.take(), (QStringList{"weight", "text", "fontFamily", "style", "weight", "textFont"}));

    // Cursive then sans-serif: the text cannot change, the request is still answered.
    w.converter.setStyle(UnicodeFontConverter::CursiveStyle);
    // Drops the signals of the cursive step, so the next expectation covers only the family write.
    w.log.take();
    w.converter.setFontFamily(UnicodeFontConverter::SansSerif);
    EXPECT_EQ(w.log.take(), (QStringList{"fontFamily", "textFont"}));
    // The requested family is kept although the unchanged script letters would read back as serif.
    EXPECT_EQ(w.converter.fontFamily(), UnicodeFontConverter::SansSerif);

    w.converter.setText(QStringLiteral("2026"));
    w.log.take();
    w.converter.setWeight(UnicodeFontConverter::BoldWeight);
    // With no letters nothing is restyled, so only weight and textFont fire and the digits stay as
    // they are.
    EXPECT_EQ(w.log.take(), (QStringList{"weight", "textFont"}));
    EXPECT_EQ(w.converter.text(), "2026");
    EXPECT_FALSE(w.converter.isSupported());

    // isSupported is not among the signals because it was already false for the digits.
    w.converter.setText(QString());
    EXPECT_EQ(w.log.take(), (QStringList{"text", "fontFamily", "style", "weight"}));
}

TEST(GuiUnicodeFontConverter, EveryLetterInEveryAlphabetAgreesWithUnicodeData)
{
    struct Alphabet {
        const char* name;
        Family family;
        Style style;
        Weight weight;
    };
    // Twelve combinations of family, style and weight. The two sans-serif cursive rows are checked
    // against the serif script names, so each line of the report names the alphabet its letters
    // must belong to.
    const Alphabet alphabets[] = {
        {"LATIN", UnicodeFontConverter::Serif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::NormalWeight},
        {"BOLD", UnicodeFontConverter::Serif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::BoldWeight},
        {"SCRIPT", UnicodeFontConverter::Serif, UnicodeFontConverter::CursiveStyle, UnicodeFontConverter::NormalWeight},
        {"BOLD_SCRIPT", UnicodeFontConverter::Serif, UnicodeFontConverter::CursiveStyle, UnicodeFontConverter::BoldWeight},
        {"ITALIC", UnicodeFontConverter::Serif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::NormalWeight},
        {"BOLD_ITALIC", UnicodeFontConverter::Serif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::BoldWeight},
        {"SANS", UnicodeFontConverter::SansSerif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::NormalWeight},
        {"SANS_BOLD", UnicodeFontConverter::SansSerif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::BoldWeight},
        // Unicode has no sans-serif script: the serif script letters stand in.
        {"SCRIPT", UnicodeFontConverter::SansSerif, UnicodeFontConverter::CursiveStyle, UnicodeFontConverter::NormalWeight},
        {"BOLD_SCRIPT", UnicodeFontConverter::SansSerif, UnicodeFontConverter::CursiveStyle, UnicodeFontConverter::BoldWeight},
        {"SANS_ITALIC", UnicodeFontConverter::SansSerif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::NormalWeight},
        {"SANS_BOLD_ITALIC", UnicodeFontConverter::SansSerif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::BoldWeight},
    };
    // 52 letters, so each alphabet adds 52 report lines.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    std::string report;
    for (const Alphabet& alphabet : alphabets) {
        UnicodeFontConverter converter;
        // The attributes are written one by one, each restyling the text the previous write left.
        converter.setText(letters);
        converter.setWeight(alphabet.weight);
        converter.setStyle(alphabet.style);
        converter.setFontFamily(alphabet.family);
        const QVector<uint> styled = converter.text().toUcs4();
        // Every letter must map to exactly one code point, otherwise the report lines would pair
        // letters and code points wrongly.
        ASSERT_EQ(styled.size(), letters.size()) << alphabet.name;
        // Each report line is "ALPHABET letter hex-code-point", for the script to look up.
        for (int i = 0; i < letters.size(); ++i)
            report += std::string(alphabet.name) + ' ' + letters.at(i).toLatin1() + ' '
                      + QString::number(styled.at(i), 16).toStdString() + '\n';

        // Writing all three attributes back to plain must restore the original letters exactly.
        converter.setFontFamily(UnicodeFontConverter::Serif);
        converter.setStyle(UnicodeFontConverter::NormalStyle);
        converter.setWeight(UnicodeFontConverter::NormalWeight);
        EXPECT_EQ(converter.text(), letters) << "back from " << alphabet.name;
    }
    // Hands the report to check_styled_letters.py, so every mapping is judged by the unicodedata
    // that comes with python3.
    const auto checked = framory::test::runProcess(
        {"python3", FRAMORY_TEST_SOURCE_DIR "/check_styled_letters.py"}, report);
    EXPECT_EQ(checked.exitCode, 0) << checked.output << checked.errors;
    // 624 is 12 alphabets times 52 letters; the script's count is expected on stderr.
    EXPECT_EQ(checked.errors, "checked 624\n");
}

} // namespace
