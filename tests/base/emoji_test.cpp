/*
 * Checks the emoji table of orvane::Emoji: its 2168 entries on a 40-wide grid, the skin-tone
 * variants that follow each colorizable base, the sequence matcher FindImpl, the emoticon matcher
 * FindReplace, the display sections and splitEmoji. The helpers turn code-point lists into
 * QStrings and entry pointers into indexes, so expectations are written as code points and
 * compared by index. Lengths are counted in UTF-16 units throughout.
 */
#include "Base/Emoji.h"
#include "support/qt/qt_print.h"

#include <gtest/gtest.h>

#include <set>

namespace Emoji = orvane::Emoji;

namespace {

// fromUcs4 turns each code point above U+FFFF into a surrogate pair, so U+1F600 gives a string of
// length 2.
QString text(std::u32string codePoints)
{
    return QString::fromUcs4(codePoints.data(), int(codePoints.size()));
}

int indexOf(const Emoji::One* one)
{
    // The index is the pointer's distance from entry 0, which assumes the entries form one
    // contiguous array; null gives -1.
    return one ? int(one - Emoji::ByIndex(0)) : -1;
}

struct Match {
    int index;    // -1: none
    int length;
};

Match find(const QString& s)
{
    // The length is reported only when FindImpl returns an entry; otherwise it is -1.
    int length = -1;
    const Emoji::One* one = Emoji::FindImpl(s.constData(), s.constData() + s.size(), &length);
    return {indexOf(one), one ? length : -1};
}

int indexOfId(const std::u32string& id)
{
    const QString s = text(id);
    // Linear search that stops when ByIndex returns null past the last entry. It returns the first
    // index whose id equals the given code points, or -1.
    for (int i = 0; const Emoji::One* one = Emoji::ByIndex(i); ++i)
        if (one->id == s)
            return i;
    return -1;
}

} // namespace

TEST(QtBaseEmoji, TableHoldsTheKeyboardLayout)
{
    // 2167 is the last valid index; one past it and -1 both give null.
    ASSERT_NE(Emoji::ByIndex(2167), nullptr);
    EXPECT_EQ(Emoji::ByIndex(2168), nullptr);
    EXPECT_EQ(Emoji::ByIndex(-1), nullptr);

    int colorizable = 0, postfixed = 0;
    for (int i = 0; i < 2168; ++i) {
        const Emoji::One* one = Emoji::ByIndex(i);
        // The grid is 40 columns wide: index 96 lies at column 16, row 2, and index 2167 at column
        // 7, row 54.
        EXPECT_EQ(one->column, i % 40);
        EXPECT_EQ(one->row, i / 40);
        colorizable += one->colorizable;
        postfixed += one->postfixed;
        // Every postfixed entry is a single code point.
        if (one->postfixed) {
            EXPECT_EQ(one->id.toStdU32String().size(), 1u) << i;
        }
    }
    EXPECT_EQ(colorizable, 147);
    EXPECT_EQ(postfixed, 131);

    struct Row { int index; std::u32string id; bool postfixed, colorizable; };
    const Row rows[] = {
        {0, U"\U0001F600", false, false},
        {8, U"\u263A", true, false},
        {96, U"\U0001F450", false, true},
        {420, U"\U0001F469\u200D\u2695\uFE0F", false, true},
        {1643, U"\u2764", true, false},
        {1794, U"#\uFE0F\u20E3", false, false},
        {1919, U"\U0001F3F3\uFE0F\u200D\U0001F308", false, false},
        {2156, U"\U0001F1FA\U0001F1F8", false, false},
    };
    for (const Row& r : rows) {
        const Emoji::One* one = Emoji::ByIndex(r.index);
        EXPECT_EQ(one->id, text(r.id)) << r.index;
        EXPECT_EQ(one->postfixed, r.postfixed) << r.index;
        EXPECT_EQ(one->colorizable, r.colorizable) << r.index;
        EXPECT_EQ(one->variantOf, nullptr) << r.index;
    }
}

TEST(QtBaseEmoji, SkinToneVariantsFollowTheirBase)
{
    const char32_t tones[] = {0x1F3FB, 0x1F3FC, 0x1F3FD, 0x1F3FE, 0x1F3FF};
    for (int i = 0; i < 2168; ++i) {
        const Emoji::One* base = Emoji::ByIndex(i);
        if (!base->colorizable)
            continue;
        const std::u32string id = base->id.toStdU32String();
        for (int t = 0; t < 5; ++t) {
            // The five variants are the five entries right after their base, in the order of
            // tones. Each one inserts its tone after the first code point of the base id, as the
            // detective example below shows.
            const Emoji::One* variant = Emoji::ByIndex(i + 1 + t);
            std::u32string expected = id;
            expected.insert(1, 1, tones[t]);   // after the first code point
            EXPECT_EQ(variant->id, text(expected)) << i;
            EXPECT_EQ(variant->variantOf, base) << i;
            EXPECT_FALSE(variant->colorizable);
        }
    }
    // The worked example: a detective woman with a light skin tone.
    const int woman = indexOfId(U"\U0001F575\uFE0F\u200D\u2640\uFE0F");
    ASSERT_GE(woman, 0);
    EXPECT_EQ(Emoji::ByIndex(woman + 1)->id, text(U"\U0001F575\U0001F3FB\uFE0F\u200D\u2640\uFE0F"));
}

TEST(QtBaseEmoji, EveryIdMatchesItselfWithAndWithoutSelectors)
{
    for (int i = 0; i < 2168; ++i) {
        const QString id = Emoji::ByIndex(i)->id;
        const Match whole = find(id);
        EXPECT_EQ(whole.index, i) << i;
        EXPECT_EQ(whole.length, id.size()) << i;
        QString bare = id;
        // Removing every U+FE0F must still match the same entry, with the length shrinking to the
        // stripped input's size.
        bare.remove(QChar(0xFE0F));
        const Match stripped = find(bare);
        EXPECT_EQ(stripped.index, i) << i;
        EXPECT_EQ(stripped.length, bare.size()) << i;
    }
}

TEST(QtBaseEmoji, MatcherRules)
{
    // Lengths are in UTF-16 units. The family is three surrogate pairs plus two joiners, so 8;
    // adding a selector after each pair gives 11, and one stray selector after a joiner gives 9. A
    // tone after a thumbs-up gives 2 + 2 = 4, or 5 with a selector between them. "1" followed by
    // U+20E3 gives length 2, yet it matches the table entry that has the selector.
    struct Case { std::u32string input; std::u32string entry; int length; };   // entry U"": no match
    const std::u32string family = U"\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const Case cases[] = {
        {U"\U0001F600\uFE0F\uFE0F", U"\U0001F600", 3},            // one selector taken, not two
        {U"\U0001F468\u200D\U0001F469", U"\U0001F468", 2},          // unfinished sequence: longest done
        {family, family, 8},
        {U"\U0001F468\uFE0F\u200D\U0001F469\uFE0F\u200D\U0001F467\uFE0F", family, 11},
        {U"\U0001F468\u200D\uFE0F\U0001F469\u200D\U0001F467", family, 9},
        {U"\U0001F44D\U0001F3FD", U"\U0001F44D\U0001F3FD", 4},
        {U"\U0001F44D\uFE0F\U0001F3FD", U"\U0001F44D\U0001F3FD", 5},
        {U"\U0001F600\U0001F3FB", U"\U0001F600", 2},                // not colorizable
        {U"1", U"", -1},
        {U"1\uFE0F", U"", -1},
        {U"1\u20E3", U"1\uFE0F\u20E3", 2},
        {U"*\uFE0F\u20E3x", U"*\uFE0F\u20E3", 3},
        {U"\u2764\uFE0E", U"\u2764", 1},                            // text style is not consumed
        {U"\u2764\uFE0F", U"\u2764", 2},
        {U"\U0001F1FA", U"", -1},
        {U"\U0001F1FA\U0001F1F8", U"\U0001F1FA\U0001F1F8", 4},
        {U"\U0001F1FA\uFE0F\U0001F1F8", U"\U0001F1FA\U0001F1F8", 5},
        {U"\U0001F3F3\u200D\U0001F308", U"\U0001F3F3\uFE0F\u200D\U0001F308", 5},
        {U"\U0001F926", U"", -1},                                   // only inside gendered forms
        {U"\U0001F926\u200D\u2640", U"\U0001F926\u200D\u2640\uFE0F", 4},
        {U"\uFE0F\U0001F600", U"", -1},
        {U"\u200D", U"", -1},
        {U"\u20E3", U"", -1},
        {U"\U0001F3FB", U"", -1},
        {U"a\U0001F600", U"", -1},                                  // only at begin
        {U"\U0001F92A", U"", -1},                                   // Unicode 10
    };
    for (const Case& c : cases) {
        const Match m = find(text(c.input));
        const int expected = c.entry.empty() ? -1 : indexOfId(c.entry);
        if (!c.entry.empty()) {
            ASSERT_GE(expected, 0) << text(c.entry).toStdString();
        }
        EXPECT_EQ(m.index, expected) << text(c.input).toStdString();
        EXPECT_EQ(m.length, c.length) << text(c.input).toStdString();
    }

    // Lone surrogates and empty ranges never match.
    const QChar high(0xD83D), low(0xDE00);
    // Preset to 7 so that the check below proves a failed match leaves the length untouched.
    int length = 7;
    EXPECT_EQ(Emoji::FindImpl(&high, &high + 1, &length), nullptr);
    EXPECT_EQ(Emoji::FindImpl(&low, &low + 1, &length), nullptr);
    EXPECT_EQ(Emoji::FindImpl(&high, &high, &length), nullptr);
    EXPECT_EQ(length, 7);   // untouched without a match
    // A match without a length pointer.
    const QString smile = text(U"\U0001F600");
    // A null length pointer is allowed and still returns the match.
    EXPECT_EQ(Emoji::FindImpl(smile.constData(), smile.constData() + 2, nullptr), Emoji::ByIndex(0));
}

TEST(QtBaseEmoji, FindReplaceTakesTheLongestEmoticon)
{
    // Emoticons match only at the start of the range, are case sensitive (xD matches but XD does
    // not) and prefer the longest form: ">((" gives length 3 over ">(" with 2.
    struct Case { const char* input; char32_t emoji; int length; };   // emoji 0: none
    const Case cases[] = {
        {">((", 0x1F621, 3}, {">(", 0x1F620, 2}, {":(", 0, 0}, {"<3 you", 0x2764, 2}, {"xD", 0x1F606, 2},
        {"XD", 0, 0}, {"8|", 0x1F633, 2}, {":|", 0x1F610, 2}, {"O:)", 0x1F607, 3}, {":-D", 0x1F603, 3},
        {"}:)", 0x1F608, 3}, {":'(", 0x1F622, 3}, {"", 0, 0}, {" :-)", 0, 0},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromLatin1(c.input);
        int length = 0;
        const Emoji::One* one = Emoji::FindReplace(s.constData(), s.constData() + s.size(), &length);
        if (c.emoji == 0) {
            EXPECT_EQ(one, nullptr) << c.input;
            continue;
        }
        ASSERT_NE(one, nullptr) << c.input;
        EXPECT_EQ(one->id, QString::fromUcs4(&c.emoji, 1)) << c.input;
        EXPECT_EQ(length, c.length) << c.input;
    }
    // An emoticon cut short by the end of the range does not match.
    const QString cut = QStringLiteral(">((");
    int length = 0;
    // The range ends after two characters, so only ">(" can match.
    const Emoji::One* angry = Emoji::FindReplace(cut.constData(), cut.constData() + 2, &length);
    ASSERT_NE(angry, nullptr);
    EXPECT_EQ(angry->id, text(U"\U0001F620"));
    EXPECT_EQ(length, 2);
}

TEST(QtBaseEmoji, SectionsInDisplayOrder)
{
    struct Expect { Emoji::Section section; int count; std::u32string first, last; };
    const Expect sections[] = {
        {Emoji::SmileysAndPeople, 291, U"\U0001F600", U"\u2602"},
        {Emoji::AnimalsAndNature, 159, U"\U0001F436", U"\u2614"},
        {Emoji::FoodAndDrink, 86, U"\U0001F34F", U"\U0001F37D"},
        {Emoji::Activities, 80, U"\u26BD", U"\U0001F3B0"},
        {Emoji::TravelAndPlaces, 119, U"\U0001F697", U"\U0001F301"},
        {Emoji::Objects, 173, U"\u231A", U"\U0001F513"},
        {Emoji::SymbolsAndFlags, 525, U"\u2764", U"\U0001F1FF\U0001F1FC"},
    };
    // Concatenating the seven sections in this order must reproduce GetAllEmoji. The counts add up
    // to 1433, which is 2168 less the 147 × 5 = 735 variant entries, and every entry listed has no
    // variantOf.
    std::vector<const Emoji::One*> concatenated;
    for (const Expect& e : sections) {
        EXPECT_EQ(Emoji::GetSectionCount(e.section), e.count);
        const auto section = Emoji::GetSection(e.section);
        ASSERT_EQ(int(section.size()), e.count);
        EXPECT_EQ(section.front()->id, text(e.first)) << e.section;
        EXPECT_EQ(section.back()->id, text(e.last)) << e.section;
        concatenated.insert(concatenated.end(), section.begin(), section.end());
    }
    const auto all = Emoji::GetAllEmoji();
    EXPECT_EQ(all, concatenated);
    ASSERT_EQ(all.size(), 1433u);
    const std::set<const Emoji::One*> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    for (const Emoji::One* one : all)
        EXPECT_EQ(one->variantOf, nullptr);

    // Counts ids of exactly two code points whose first lies in U+1F1E6..U+1F1FF: 247 of the 525
    // in the last section.
    int flags = 0;
    for (const Emoji::One* one : Emoji::GetSection(Emoji::SymbolsAndFlags)) {
        const std::u32string id = one->id.toStdU32String();
        flags += id.size() == 2 && id[0] >= 0x1F1E6 && id[0] <= 0x1F1FF;
    }
    EXPECT_EQ(flags, 247);

    // 7 is one past the seven sections; it, like -1, gives a count of 0 and an empty list.
    const auto outside = static_cast<Emoji::Section>(7);
    EXPECT_EQ(Emoji::GetSectionCount(outside), 0);
    EXPECT_TRUE(Emoji::GetSection(outside).empty());
    EXPECT_EQ(Emoji::GetSectionCount(static_cast<Emoji::Section>(-1)), 0);
}

TEST(QtBaseEmoji, SplitListsTheEmojiAsTableIds)
{
    using List = std::vector<std::string>;
    // splitEmoji takes UTF-8 and returns each match as the table's id in UTF-8. Text with no
    // emoji, bare digits, '#' and '*' included, gives an empty list.
    EXPECT_EQ(Emoji::splitEmoji(""), List{});
    EXPECT_EQ(Emoji::splitEmoji("plain text, digits 123 # *"), List{});
    EXPECT_EQ(Emoji::splitEmoji("a\xF0\x9F\x98\x80" "b\xE2\x9D\xA4\xEF\xB8\x8F"),
              (List{"\xF0\x9F\x98\x80", "\xE2\x9D\xA4"}));
    EXPECT_EQ(Emoji::splitEmoji("1\xE2\x83\xA3"), List{"1\xEF\xB8\x8F\xE2\x83\xA3"});
    // Invalid bytes are skipped, and do not glue a sequence together.
    EXPECT_EQ(Emoji::splitEmoji("\xFF\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8\xC0"),
              List{"\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8"});
    // Two emoji in a row, the first a skin-tone variant.
    EXPECT_EQ(Emoji::splitEmoji("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x98\x80"),
              (List{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x98\x80"}));
}
