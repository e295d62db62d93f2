// Gui::UnicodeFontConverter
#include "Gui/UnicodeFontConverter.h"

#include <QHash>
#include <QVector>

#include <array>

namespace Gui {

// These are one letter's font attributes, and the defaults (serif, normal style, normal weight)
// are also what updateFont reports for text with no letters.
struct UnicodeFontConverter::Attributes {
    int family = Serif;
    int style = NormalStyle;
    int weight = NormalWeight;
};

namespace {

// In every other run the 52 letters are contiguous, capitals first, but the Latin letters are
// split by the gap described below.
constexpr char32_t latinBase = 0x41;
// Between Z (0x5A) and a (0x61) lie six characters that are no letters.
constexpr int latinSmallGap = 6;
constexpr int capitals = 26;
constexpr int runLength = 52;
constexpr char32_t scriptBase = 0x1D49C;
constexpr char32_t italicBase = 0x1D434;

// A Run describes one alphabet: the code point of its first letter and the font attributes it
// stands for.
struct Run {
    char32_t base;
    int family;
    int style;
    int weight;
};

// In the order a code point is looked up.
constexpr std::array<Run, 10> fontUcs4Bases{{
    {latinBase, UnicodeFontConverter::Serif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::NormalWeight},
    {0x1D400, UnicodeFontConverter::Serif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::BoldWeight},
    {scriptBase, UnicodeFontConverter::Serif, UnicodeFontConverter::CursiveStyle, UnicodeFontConverter::NormalWeight},
    {0x1D4D0, UnicodeFontConverter::Serif, UnicodeFontConverter::CursiveStyle, UnicodeFontConverter::BoldWeight},
    {italicBase, UnicodeFontConverter::Serif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::NormalWeight},
    {0x1D468, UnicodeFontConverter::Serif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::BoldWeight},
    {0x1D5A0, UnicodeFontConverter::SansSerif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::NormalWeight},
    {0x1D5D4, UnicodeFontConverter::SansSerif, UnicodeFontConverter::NormalStyle, UnicodeFontConverter::BoldWeight},
    {0x1D608, UnicodeFontConverter::SansSerif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::NormalWeight},
    {0x1D63C, UnicodeFontConverter::SansSerif, UnicodeFontConverter::ItalicStyle, UnicodeFontConverter::BoldWeight},
}};

// Positions of the block left empty because Letterlike Symbols had the
// letters first, with the symbol Unicode assigns to each.
const QHash<char32_t, char32_t> absentLetters{
    {0x1D49D, 0x212C}, {0x1D4A0, 0x2130}, {0x1D4A1, 0x2131}, {0x1D4A3, 0x210B}, {0x1D4A4, 0x2110},
    {0x1D4A7, 0x2112}, {0x1D4A8, 0x2133}, {0x1D4AD, 0x211B}, {0x1D4BA, 0x212F}, {0x1D4BC, 0x210A},
    {0x1D4C4, 0x2134}, {0x1D455, 0x210E},
};

QHash<char32_t, char32_t> invert(const QHash<char32_t, char32_t>& table)
{
    QHash<char32_t, char32_t> inverted;
    for (auto it = table.begin(); it != table.end(); ++it)
        inverted.insert(it.value(), it.key());
    return inverted;
}

// This maps each substitute symbol back to the position it fills in the block, so position
// arithmetic also works for these letters.
const QHash<char32_t, char32_t> changedAbsentLetters = invert(absentLetters);
// These are the eleven substitute script symbols plus one italic one, which let unicodeLetterBase
// recognise letters that lie outside their run.
const std::array<char32_t, 11> absentScriptLetters{0x212C, 0x2130, 0x2131, 0x210B, 0x2110, 0x2112,
                                                   0x2133, 0x211B, 0x212F, 0x210A, 0x2134};
constexpr char32_t absentItalicLetter = 0x210E;

// Every non-zero result of unicodeLetterBase is the base of some entry in fontUcs4Bases, so for
// those callers this never returns null.
const Run* runOf(char32_t base)
{
    for (const Run& run : fontUcs4Bases)
        if (run.base == base)
            return &run;
    return nullptr;
}

// The run of wanted attributes; 0 for a value outside the enumerations.
// Unicode has no sans-serif script: that gives the serif script letters.
char32_t baseFor(int family, int style, int weight)
{
    // A sans-serif cursive request falls back to the serif cursive run.
    if (family == UnicodeFontConverter::SansSerif && style == UnicodeFontConverter::CursiveStyle)
        family = UnicodeFontConverter::Serif;
    for (const Run& run : fontUcs4Bases)
        if (run.family == family && run.style == style && run.weight == weight)
            return run.base;
    return 0;
}

char32_t makeLetter(int position, char32_t base)
{
    // A position from 0 to 51 becomes an offset from the base; in the Latin run, positions 26 and
    // above skip the gap, so position 26 lands on 'a'.
    char32_t u = base + char32_t(position);
    if (base == latinBase && position >= capitals)
        u += latinSmallGap;
    // If the computed code point is one of the reserved holes, the substitute symbol is returned
    // instead.
    return absentLetters.value(u, u);
}

} // namespace

UnicodeFontConverter::UnicodeFontConverter(QObject* parent) : QObject(parent) {}

char32_t UnicodeFontConverter::unicodeLetterBase(char32_t c)
{
    // The Latin run is not contiguous over 52 code points, so it is checked by letter ranges
    // before the loop, and the loop skips it.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return latinBase;
    for (const Run& run : fontUcs4Bases)
        if (run.base != latinBase && c >= run.base && c < run.base + runLength)
            return run.base;
    // A symbol that stands in for a hole belongs to the run of the hole it fills.
    for (char32_t symbol : absentScriptLetters)
        if (c == symbol)
            return scriptBase;
    return c == absentItalicLetter ? italicBase : 0;
}

int UnicodeFontConverter::unicodeToSequinceNumber(char32_t c, char32_t base)
{
    // A substitute symbol is first mapped back to its hole, so the result always lies in 0..51;
    // for example, 'a' gives 32, minus 6, which is 26.
    int position = int(changedAbsentLetters.value(c, c) - base);
    if (base == latinBase && position >= capitals)
        position -= latinSmallGap;
    return position;
}

void UnicodeFontConverter::setFontFamily(FontFamily family)
{
    if (family == fontFamily_)
        return;
    fontFamily_ = family;
    emit fontFamilyChanged();
    // This restyles each letter, keeping its other two attributes, and a text change then makes
    // updateFont recompute fontFamily_ from the text.
    changeTextFont(&UnicodeFontConverter::changeTextFontFamily, family);
}

void UnicodeFontConverter::setStyle(Style style)
{
    if (style == style_)
        return;
    style_ = style;
    emit styleChanged();
    changeTextFont(&UnicodeFontConverter::changeTextStyle, style);
}

void UnicodeFontConverter::setWeight(Weight weight)
{
    if (weight == weight_)
        return;
    weight_ = weight;
    emit weightChanged();
    changeTextFont(&UnicodeFontConverter::changeTextWeight, weight);
}

void UnicodeFontConverter::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // A new text re-derives isSupported and the three attribute properties from its letters.
    textWasReplaced();
}

void UnicodeFontConverter::changeTextFontFamily(Attributes& attributes, int family)
{
    attributes.family = family;
}

void UnicodeFontConverter::changeTextStyle(Attributes& attributes, int style)
{
    attributes.style = style;
}

void UnicodeFontConverter::changeTextWeight(Attributes& attributes, int weight)
{
    attributes.weight = weight;
}

// Worked example: for the text "Ab", setWeight(BoldWeight) gives each letter serif, normal style
// and bold, so 'A' (position 0) and 'b' (position 27) move to those positions in the serif bold
// run; non-letters stay as they are.
void UnicodeFontConverter::changeTextFont(Rule rule, int value)
{
    if (text_.isEmpty())
        return;
    QVector<uint> codePoints = text_.toUcs4();
    for (uint& c : codePoints) {
        const char32_t base = unicodeLetterBase(c);
        if (!base)
            continue;
        const Run* run = runOf(base);
        // run is non-null here because base is non-zero.
        Attributes attributes{run->family, run->style, run->weight};
        rule(attributes, value);
        // A value outside the enumerations has no alphabet: the letter stays.
        if (const char32_t target = baseFor(attributes.family, attributes.style, attributes.weight))
            c = makeLetter(unicodeToSequinceNumber(c, base), target);
    }
    const QString restyled = QString::fromUcs4(codePoints.constData(), codePoints.size());
    // Only an actual change sets off textChanged, support checking and updateFont; textFontChanged
    // is emitted either way, unless the text is empty.
    if (restyled != text_) {
        text_ = restyled;
        textWasReplaced();
    }
    emit textFontChanged();
}

void UnicodeFontConverter::textWasReplaced()
{
    emit textChanged();
    checkSupport();
    updateFont();
}

void UnicodeFontConverter::checkSupport()
{
    bool supported = false;
    // The text counts as supported when it holds at least one recognised letter.
    for (uint c : text_.toUcs4())
        if (unicodeLetterBase(c)) {
            supported = true;
            break;
        }
    if (supported == isSupported_)
        return;
    isSupported_ = supported;
    emit isSupportedChanged();
}

void UnicodeFontConverter::updateFont()
{
    Attributes shared;
    bool first = true;
    bool familyDiffers = false, styleDiffers = false, weightDiffers = false;
    for (uint c : text_.trimmed().toUcs4()) {
        const char32_t base = unicodeLetterBase(c);
        if (!base)
            continue;
        const Run* run = runOf(base);
        // The first letter sets the reference attributes, and each later letter can mark an
        // attribute as differing; once all three differ, the loop stops early.
        if (first) {
            shared = {run->family, run->style, run->weight};
            first = false;
            continue;
        }
        familyDiffers = familyDiffers || run->family != shared.family;
        styleDiffers = styleDiffers || run->style != shared.style;
        weightDiffers = weightDiffers || run->weight != shared.weight;
        if (familyDiffers && styleDiffers && weightDiffers)
            break;
    }
    // An attribute that differs between letters is reported as its default; for example, a bold
    // 'A' with a normal 'b' reports NormalWeight and Serif.
    fontFamily_ = familyDiffers ? Serif : FontFamily(shared.family);
    style_ = styleDiffers ? NormalStyle : Style(shared.style);
    weight_ = weightDiffers ? NormalWeight : Weight(shared.weight);
    // All three signals fire every time, even when nothing changed.
    emit fontFamilyChanged();
    emit styleChanged();
    emit weightChanged();
}

} // namespace Gui
