// orvane::Emoji: table construction, matcher, emoticons and sections over the
// generated data of EmojiTable.inc.
#include "Base/Emoji.h"

#include <orvane/encoding.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace orvane::Emoji {
namespace {

// One node of the generated trie over emoji ids in UTF-16 units; node 0 is the root and children
// are found by binary search on unit.
struct TrieNode {
    char16_t unit;                // the unit that leads to this node
    unsigned short firstChild;    // children are consecutive, sorted by unit
    unsigned short childCount;
    unsigned short entry;         // 1-based entry that ends here, or 0
};

#include "EmojiTable.inc"

constexpr int kRecordSize = 6;
// The asserts tie the generated counts to the array sizes: each entry owns six bytes of
// kDataBlock, so a mismatched table fails to compile.
static_assert(sizeof(kDataBlock) == kEntryCount * kRecordSize);
static_assert(std::size(kIdData) == kIdUnitCount);
static_assert(std::size(kSectionData) == kBaseCount);
static_assert(std::size(kTrie) == kTrieNodeCount);
constexpr int kSectionCount = int(std::size(kSectionCounts));

std::vector<One>& items()
{
    static std::vector<One> built;
    return built;
}

std::once_flag& initOnce()
{
    static std::once_flag once;
    return once;
}

const std::vector<One>& table()
{
    // Every lookup goes through Init, so the table is built on first use from any thread;
    // call_once runs the build once.
    Init();
    return items();
}

int childWithUnit(const TrieNode& node, char16_t unit)
{
    const TrieNode* first = kTrie + node.firstChild;
    const TrieNode* last = first + node.childCount;
    const TrieNode* found =
        std::lower_bound(first, last, unit, [](const TrieNode& n, char16_t u) { return n.unit < u; });
    // Index into kTrie of the child reached by unit, or -1 when the node has none.
    return found != last && found->unit == unit ? int(found - kTrie) : -1;
}

// 1-based index of the longest entry matching at begin, or 0. Walks the trie
// one unit at a time; after each complete code point one U+FE0F is taken
// along, which makes the id's own selectors optional and tolerates one more.
int FindIndex(const QChar* begin, const QChar* end, int* length)
{
    int best = 0;
    const QChar* bestEnd = begin;
    int node = 0;
    // The loop goes on past matches and keeps the last node with an entry, so the longest id wins:
    // if both A and AB are ids, text ABC returns AB with length 2.
    for (const QChar* p = begin; p < end;) {
        const char16_t unit = p->unicode();
        const int child = childWithUnit(kTrie[node], unit);
        if (child < 0)
            break;
        node = child;
        ++p;
        // A high surrogate is never followed by a skip, so a selector is only taken after a BMP
        // unit or the low half of a pair; the skipped unit does not move in the trie.
        if (!QChar::isHighSurrogate(unit) && p < end && p->unicode() == 0xFE0F)
            ++p;
        if (kTrie[node].entry != 0) {
            best = kTrie[node].entry;
            bestEnd = p;
        }
    }
    if (best != 0 && length)
        *length = int(bestEnd - begin);
    return best;
}

const One* entryOf(int oneBasedIndex)
{
    return oneBasedIndex > 0 ? &table()[std::size_t(oneBasedIndex - 1)] : nullptr;
}

std::vector<const One*> FillSection(int offset, int count)
{
    const std::vector<One>& all = table();
    std::vector<const One*> section;
    section.reserve(std::size_t(count));
    // kSectionData holds 0-based table indexes; a section is the slice of count entries starting
    // at offset.
    for (int i = offset; i < offset + count; ++i)
        section.push_back(&all[kSectionData[i]]);
    return section;
}

struct Emoticon {
    const char* text;
    char32_t emoji;
};

// Longer emoticons first where one starts another (">((" before ">(").
constexpr Emoticon kEmoticons[] = {
    {"3(", 0x1F614},  {"3-)", 0x1F60C}, {"8-)", 0x1F60D}, {"8o", 0x1F632},  {":'(", 0x1F622},
    {":((", 0x1F629}, {":_(", 0x1F62D}, {";-)", 0x1F609}, {"}:)", 0x1F608}, {":-(", 0x1F61E},
    {":-)", 0x1F60A}, {":-*", 0x1F61A}, {":-D", 0x1F603}, {":-p", 0x1F60B}, {":X", 0x1F637},
    {":]", 0x1F60F},  {":o", 0x1F628},  {";-P", 0x1F61C}, {";o", 0x1F630},  {"<3", 0x2764},
    {">((", 0x1F621}, {">(", 0x1F620},  {"B-)", 0x1F60E}, {"O:)", 0x1F607}, {"xD", 0x1F606},
    {"8|", 0x1F633},  {":|", 0x1F610},
};

bool startsWith(const QChar* begin, const QChar* end, const char* ascii)
{
    // Matches the whole ASCII pattern unit by unit; text that ends first gives false.
    const QChar* p = begin;
    for (; *ascii; ++ascii, ++p)
        if (p == end || p->unicode() != char16_t(*ascii))
            return false;
    return true;
}

} // namespace

One::One(CreationTag, QString id_, std::uint16_t column_, std::uint16_t row_, bool postfixed_, bool colorizable_,
         const One* variantOf_)
    : id(std::move(id_)), column(column_), row(row_), postfixed(postfixed_), colorizable(colorizable_),
      variantOf(variantOf_)
{
}

void Init()
{
    std::call_once(initOnce(), [] {
        std::vector<One>& built = items();
        // Reserved whole so that entries never move: variants point at bases.
        built.reserve(kEntryCount);
        const char16_t* id = kIdData;
        for (int k = 0; k < kEntryCount; ++k) {
            const unsigned char* record = kDataBlock + k * kRecordSize;
            // Bytes 0 and 1 form a little-endian value whose low 12 bits give the 1-based base
            // entry (0 for none); byte 2 keeps the id length in 6 bits, byte 3 the column, byte 4
            // the row in 6 bits, then postfixed (bit 6) and colorizable (bit 7); a base must
            // precede its variant, since its pointer is taken from entries already built.
            const int base = (record[0] | (record[1] << 8)) & 0x0FFF;
            const int length = record[2] & 0x3F;
            // The ids stay in the constant block: no copy per entry.
            built.emplace_back(One::CreationTag{},
                               QString::fromRawData(reinterpret_cast<const QChar*>(id), length),
                               std::uint16_t(record[3] & 0x3F), std::uint16_t(record[4] & 0x3F),
                               (record[4] & 0x40) != 0, (record[4] & 0x80) != 0,
                               base != 0 ? &built[std::size_t(base - 1)] : nullptr);
            // Ids lie back to back in kIdData, so the running pointer advances by each entry's
            // length.
            id += length;
        }
    });
}

const One* ByIndex(int index)
{
    const std::vector<One>& all = table();
    // 0-based, unlike the trie's entries; out of range yields null.
    return index >= 0 && std::size_t(index) < all.size() ? &all[std::size_t(index)] : nullptr;
}

const One* FindImpl(const QChar* begin, const QChar* end, int* length)
{
    return entryOf(FindIndex(begin, end, length));
}

const One* FindReplace(const QChar* begin, const QChar* end, int* length)
{
    const Emoticon* best = nullptr;
    std::size_t bestLength = 0;
    // Every emoticon is tried and only a strictly longer match replaces the best, so the longest
    // wins wherever it stands: at >(( both >( and >(( match and >(( is taken.
    for (const Emoticon& e : kEmoticons) {
        const std::size_t n = std::char_traits<char>::length(e.text);
        if (n > bestLength && startsWith(begin, end, e.text)) {
            best = &e;
            bestLength = n;
        }
    }
    if (!best)
        return nullptr;
    const QString emoji = QString::fromUcs4(&best->emoji, 1);
    // The emoticon's code point is looked up in the table like typed text; when it is absent the
    // result is null and length stays untouched although the emoticon matched; otherwise length
    // counts the emoticon's characters, so :-) gives 3.
    const One* one = FindImpl(emoji.constData(), emoji.constData() + emoji.size(), nullptr);
    if (one && length)
        *length = int(bestLength);
    return one;
}

int GetSectionCount(Section section)
{
    return section >= 0 && section < kSectionCount ? kSectionCounts[section] : 0;
}

std::vector<const One*> GetSection(Section section)
{
    // Out-of-range sections give an empty list; the static array below has seven initializers, so
    // kSectionCount must be seven for every section to be filled.
    if (section < 0 || section >= kSectionCount)
        return {};
    // Built once per section (thread-safe statics), copied out per call.
    static const std::vector<const One*> sections[kSectionCount] = {
        FillSection(kSectionOffsets[0], kSectionCounts[0]), FillSection(kSectionOffsets[1], kSectionCounts[1]),
        FillSection(kSectionOffsets[2], kSectionCounts[2]), FillSection(kSectionOffsets[3], kSectionCounts[3]),
        FillSection(kSectionOffsets[4], kSectionCounts[4]), FillSection(kSectionOffsets[5], kSectionCounts[5]),
        FillSection(kSectionOffsets[6], kSectionCounts[6]),
    };
    return sections[section];
}

std::vector<const One*> GetAllEmoji()
{
    return FillSection(0, kBaseCount);
}

std::vector<std::string> splitEmoji(const std::string& text)
{
    Init();
    const std::u16string units = experimental::utf8_to_utf16(text);
    const QChar* p = reinterpret_cast<const QChar*>(units.data());
    const QChar* end = p + units.size();
    std::vector<std::string> found;
    // A unit with no match is skipped alone, so scanning resumes at the next unit; a match
    // advances past its whole length, selectors taken along included.
    while (p < end) {
        int length = 0;
        if (const int index = FindIndex(p, end, &length)) {
            // The table id is returned, not the matched text, so selectors taken along from the
            // input are absent from the result.
            const QString& id = items()[std::size_t(index - 1)].id;
            found.push_back(experimental::utf16_to_utf8(
                std::u16string(reinterpret_cast<const char16_t*>(id.constData()), std::size_t(id.size()))));
            p += length;
        } else {
            ++p;
        }
    }
    return found;
}

} // namespace orvane::Emoji
