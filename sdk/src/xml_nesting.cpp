// xmlNestingWithin: one pass over the bytes, counting element levels.
#include "orvane/xml_nesting.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include <string>

namespace orvane {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// XML name characters as far as a byte tells: ASCII letters, digits, "._:-",
// and every byte of a multi-byte UTF-8 character.
bool isNameByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == ':' || c == '-';
}

// Whether the XML declaration, if any, names an encoding in which every byte
// below 0x80 is the ASCII character it reads as.
bool asciiTransparentEncoding(std::string_view text)
{
    if (boost::algorithm::starts_with(text, kUtf8Mark))
        text.remove_prefix(kUtf8Mark.size());
    if (!boost::algorithm::starts_with(text, "<?xml") || text.size() < 6 || !isSpace(text[5]))
        return true;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    at += 8;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return false;
    ++at;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return false;
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return false;
    const std::string name = boost::algorithm::to_lower_copy(std::string(declaration.substr(at + 1, end - at - 1)));
    return name == "utf-8" || name == "us-ascii" || boost::algorithm::starts_with(name, "iso-8859-") ||
           boost::algorithm::starts_with(name, "windows-125");
}

enum class Step { done, unterminated, refused };

class NestingCount {
public:
    NestingCount(std::string_view text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

    bool within()
    {
        std::size_t depth = 0;
        while ((at_ = text_.find('<', at_)) != std::string_view::npos) {
            Step step = Step::done;
            if (startsHere("<!--")) {
                step = skipPast("-->");
            } else if (startsHere("<![CDATA[")) {
                step = skipPast("]]>");
            } else if (startsHere("<?")) {
                step = skipPast("?>");
            } else if (startsHere("<!DOCTYPE")) {
                step = skipDocumentType();
            } else if (startsHere("<!")) {
                step = skipPast(">");
            } else if (startsHere("</")) {
                // A close without its open is malformed: counting on from
                // zero can only count more.
                if (depth > 0)
                    --depth;
                step = skipPast(">");
            } else {
                bool empty = false;
                step = skipTag(empty);
                if (step == Step::done && !empty && ++depth > maxDepth_)
                    return false;
            }
            // The parser refuses what never ends; nothing after it counts.
            if (step != Step::done)
                return step == Step::unterminated;
        }
        return true;
    }

private:
    bool startsHere(std::string_view prefix) const { return text_.compare(at_, prefix.size(), prefix) == 0; }

    Step skipPast(std::string_view end)
    {
        const std::size_t found = text_.find(end, at_);
        if (found == std::string_view::npos)
            return Step::unterminated;
        at_ = found + end.size();
        return Step::done;
    }

    // A start tag up to its ">": quoted attribute values may hold ">".
    Step skipTag(bool& empty)
    {
        char quote = 0;
        for (std::size_t at = at_ + 1; at < text_.size(); ++at) {
            const char c = text_[at];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                empty = text_[at - 1] == '/';
                at_ = at + 1;
                return Step::done;
            }
        }
        return Step::unterminated;
    }

    // A quoted literal of the document type from its opening quote; refused
    // when it holds "<" or "&" (an entity's text could carry markup).
    Step skipLiteral()
    {
        const std::size_t end = text_.find(text_[at_], at_ + 1);
        if (end == std::string_view::npos)
            return Step::unterminated;
        const std::string_view literal = text_.substr(at_ + 1, end - at_ - 1);
        if (literal.find_first_of("<&") != std::string_view::npos)
            return Step::refused;
        at_ = end + 1;
        return Step::done;
    }

    // A markup declaration of the internal subset up to its ">".
    Step skipDeclaration()
    {
        for (at_ += 2; at_ < text_.size();) {
            const char c = text_[at_];
            if (c == '"' || c == '\'') {
                if (const Step step = skipLiteral(); step != Step::done)
                    return step;
            } else if (c == '>') {
                ++at_;
                return Step::done;
            } else if (c == '<') {
                return Step::refused;
            } else {
                ++at_;
            }
        }
        return Step::unterminated;
    }

    // A comment or processing instruction of the internal subset; refused
    // when it holds "<".
    Step skipPastWithoutMarkup(std::size_t opening, std::string_view end)
    {
        const std::size_t found = text_.find(end, at_ + opening);
        if (found == std::string_view::npos)
            return Step::unterminated;
        if (text_.substr(at_ + opening, found - at_ - opening).find('<') != std::string_view::npos)
            return Step::refused;
        at_ = found + end.size();
        return Step::done;
    }

    // "%name;"
    Step skipParameterReference()
    {
        std::size_t at = at_ + 1;
        while (at < text_.size() && isNameByte(text_[at]))
            ++at;
        if (at >= text_.size())
            return Step::unterminated;
        if (at == at_ + 1 || text_[at] != ';')
            return Step::refused;
        at_ = at + 1;
        return Step::done;
    }

    // "<!DOCTYPE name external-id [internal subset]>". A parser that looks
    // for its end without minding quotes and comments (the property tree's)
    // may end it at any ">" or "]" inside and read the rest as content. So
    // the only "<" in it are those that open the subset's declarations,
    // comments and processing instructions (with parameter references the
    // only other things that may stand there), and a document type that
    // never ends is refused.
    Step skipDocumentType()
    {
        const Step step = scanDocumentType();
        return step == Step::unterminated ? Step::refused : step;
    }

    Step scanDocumentType()
    {
        for (at_ += 9; at_ < text_.size() && text_[at_] != '[';) {
            const char c = text_[at_];
            if (c == '>') {
                ++at_;
                return Step::done;
            }
            if (c == '"' || c == '\'') {
                if (const Step step = skipLiteral(); step != Step::done)
                    return step;
            } else {
                ++at_;
            }
        }
        if (at_ >= text_.size())
            return Step::unterminated;
        for (++at_;;) {
            while (at_ < text_.size() && isSpace(text_[at_]))
                ++at_;
            if (at_ >= text_.size())
                return Step::unterminated;
            Step step = Step::done;
            if (text_[at_] == ']')
                return endDocumentType();
            if (startsHere("<!--"))
                step = skipPastWithoutMarkup(4, "-->");
            else if (startsHere("<?"))
                step = skipPastWithoutMarkup(2, "?>");
            else if (startsHere("<!"))
                step = skipDeclaration();
            else if (text_[at_] == '%')
                step = skipParameterReference();
            else
                return Step::refused;
            if (step != Step::done)
                return step;
        }
    }

    // "]" then white space and ">".
    Step endDocumentType()
    {
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] == '>') {
                ++at_;
                return Step::done;
            }
            if (!isSpace(text_[at_]))
                return Step::refused;
        }
        return Step::unterminated;
    }

    const std::string_view text_;
    const std::size_t maxDepth_;
    std::size_t at_ = 0;
};

} // namespace

bool xmlNestingWithin(std::string_view document, std::size_t maxDepth)
{
    if (document.find('\0') != std::string_view::npos || !asciiTransparentEncoding(document))
        return false;
    return NestingCount(document, maxDepth).within();
}

} // namespace orvane
