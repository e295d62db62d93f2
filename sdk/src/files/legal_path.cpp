/*
 * Turns a title into a single file-name component. Reserved device words get a leading "_", and
 * control characters and path punctuation become "_". The result is then cropped to the component
 * byte limit, and empty or dot-only names are replaced, so it never names another folder entry.
 */
#include "orvane/path_utils.h"

#include "files/path_text.h"

#include <boost/algorithm/string/predicate.hpp>

#include <array>

namespace orvane {

namespace {

bool isReservedWord(const std::string& title)
{
    // Matches the whole title without regard to case, so "con" is reserved but "CON.txt" and
    // "COM1" are not.
    static const std::array<const char*, 7> words = {"CON", "PRN", "NUL", "AUX", "COM", "LPT", "CLOCK"};
    for (const char* word : words) {
        if (boost::iequals(title, word))
            return true;
    }
    return false;
}

// The length of the control character at `i` in UTF-8 text: 1 for C0 and
// DEL, 2 for C1 (C2 80 - C2 9F), 0 for anything else.
std::size_t controlLength(const std::string& text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F)
        return 1;
    // The C1 check reads the next byte only when it exists, so a trailing 0xC2 is copied
    // unchanged.
    if (byte == 0xC2 && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
}

} // namespace

std::string legalPathForTitle(std::string title)
{
    if (isReservedWord(title))
        title.insert(0, "_");

    static const std::string invalid = "\\/:?\"<>|";
    std::string result;
    result.reserve(title.size());
    for (std::size_t i = 0; i < title.size();) {
        // Each control character becomes one "_", whether it takes one or two bytes; for example,
        // "a\x01b" becomes "a_b".
        if (const std::size_t length = controlLength(title, i)) {
            result += '_';
            i += length;
            continue;
        }
        result += invalid.find(title[i]) == std::string::npos ? title[i] : '_';
        ++i;
    }
    // Cropping comes after substitution, which can only keep or shrink the byte count, and it
    // never splits a UTF-8 sequence.
    files::cropToComponent(result);
    files::replaceDotNames(result);
    return result;
}

} // namespace orvane
