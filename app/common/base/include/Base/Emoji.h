#pragma once
// orvane::Emoji: the emoji keyboard table (Unicode 9.0 / Emoji 4.0, 2168
// entries, seven sections), the longest-sequence matcher, the emoticon
// replacer and the splitter. One and Section live here too.
//
// The table builds itself on first use (Init may be called earlier, from any
// one thread); after that every function is safe on any thread.
#include <QChar>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::Emoji {

// Keyboard sections in display order.
enum Section : int {
    SmileysAndPeople = 0,
    AnimalsAndNature = 1,
    FoodAndDrink = 2,
    Activities = 3,
    TravelAndPlaces = 4,
    Objects = 5,
    SymbolsAndFlags = 6,
};

void Init();

// One table entry. Entries live until the process ends; pointers to them
// stay valid.
class One {
    struct CreationTag {};
    friend void Init();

public:
    One(CreationTag, QString id, std::uint16_t column, std::uint16_t row, bool postfixed, bool colorizable,
        const One* variantOf);

    // The emoji's text: a single code point without U+FE0F, or the whole
    // sequence with its U+FE0F, U+200D, U+20E3 and skin-tone modifiers.
    QString id;
    // Place in a 40-column grid: the entry's index mod 40 and div 40.
    std::uint16_t column;
    std::uint16_t row;
    // A single code point stored without the U+FE0F that keyboards add.
    bool postfixed;
    // Has five skin-tone variants, which follow it in the table.
    bool colorizable;
    // For a skin-tone variant the entry it varies, else null.
    const One* variantOf;
};

// Null for a negative index or one past the table.
const One* ByIndex(int index);

// The longest emoji sequence that starts at begin, or null. U+FE0F is
// optional after every code point, and one is consumed after each (the last
// included); *length (when given) gets the UTF-16 units consumed.
const One* FindImpl(const QChar* begin, const QChar* end, int* length);

// The entry a text emoticon (":-)", "<3", ">((", ...) at begin stands for,
// or null; the longer of two emoticons with a common start wins.
const One* FindReplace(const QChar* begin, const QChar* end, int* length);

// 0 / empty for a value outside the seven sections.
int GetSectionCount(Section section);
std::vector<const One*> GetSection(Section section);
// The 1433 base entries of all sections in display order.
std::vector<const One*> GetAllEmoji();

// The emoji of a UTF-8 text in order, each as its entry's id in UTF-8 (an
// input of U+2764 U+FE0F gives U+2764; "1" U+20E3 gives "1" U+FE0F U+20E3).
// Invalid UTF-8 is skipped.
std::vector<std::string> splitEmoji(const std::string& text);

} // namespace orvane::Emoji
