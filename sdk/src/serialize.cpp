/*
 * Checks the text of an XML archive before it is read, and what is left of it after reading.
 * check_archive_xml walks the tags with a stack of open names and accepts a single
 * boost_serialization element that holds exactly one element named root, with declarations only
 * before it. check_archive_rest takes the stream's read position as an offset into the same text
 * and accepts nothing after it but the archive's closing tag. Any breach throws
 * xml_archive_exception with the parsing-error code.
 */
#include "orvane/serialize.h"

#include <cstring>
#include <vector>

namespace orvane::detail {

namespace {

const char archive_element[] = "boost_serialization";
// Far above any element name the archives use.
const size_t max_name_length = 256;

[[noreturn]] void fail()
{
    throw boost::archive::xml_archive_exception(boost::archive::xml_archive_exception::xml_archive_parsing_error);
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool only_spaces(const std::string& text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (!is_space(text[i]))
            return false;
    return true;
}

} // namespace

void check_archive_xml(const std::string& xml, const char* root)
{
    // Names of the elements still open: index 0 is the archive element and index 1 is the root.
    std::vector<std::string> open;
    bool rootSeen = false;
    size_t pos = 0;
    while (true) {
        const size_t lt = xml.find('<', pos);
        if (lt == std::string::npos)
            fail();   // cut short before the archive's closing tag
        // Outside the root element there is only white space.
        if (open.size() < 2 && !only_spaces(xml, pos, lt))
            fail();
        const size_t gt = xml.find('>', lt);
        if (gt == std::string::npos)
            fail();
        pos = gt + 1;
        const char first = xml[lt + 1];
        // Declarations and processing instructions are skipped whole, up to their first '>'. They
        // are allowed only before any element opens.
        if (first == '?' || first == '!') {
            if (!open.empty() || rootSeen)
                fail();
            continue;
        }
        const bool endTag = first == '/';
        const size_t nameStart = lt + (endTag ? 2 : 1);
        size_t nameEnd = nameStart;
        while (nameEnd < gt && !is_space(xml[nameEnd]) && xml[nameEnd] != '/')
            ++nameEnd;
        const size_t nameLength = nameEnd - nameStart;
        if (nameLength == 0 || nameLength > max_name_length)
            fail();
        const std::string name = xml.substr(nameStart, nameLength);
        if (endTag) {
            if (!only_spaces(xml, nameEnd, gt) || open.empty() || open.back() != name)
                fail();
            open.pop_back();
            // Closing the archive element ends the scan. Whatever follows it is checked after the
            // loop.
            if (open.empty())
                break;
            continue;
        }
        const bool selfClosing = xml[gt - 1] == '/';
        // At depth 0 only the archive element is allowed, and at depth 1 only the root, once. For
        // example, a second child of boost_serialization fails because rootSeen is already set.
        if (open.empty() ? name != archive_element : open.size() == 1 && (rootSeen || name != root))
            fail();
        if (open.size() == 1)
            rootSeen = true;
        if (!selfClosing)
            open.push_back(name);
        else if (open.empty())
            fail();
    }
    if (!rootSeen || !only_spaces(xml, pos, xml.size()))
        fail();
}

void check_archive_rest(const std::string& xml, std::istream& stream)
{
    const std::streamoff at = stream.tellg();
    // tellg gives -1 after a failed read. The stream's positions are taken as offsets into xml.
    if (at < 0 || static_cast<size_t>(at) > xml.size())
        fail();
    size_t pos = static_cast<size_t>(at);
    while (pos < xml.size() && is_space(xml[pos]))
        ++pos;
    // "</boost_serialization", white space, ">" and nothing but white space.
    const std::string trailer = std::string("</") + archive_element;
    if (xml.compare(pos, trailer.size(), trailer) != 0)
        fail();
    pos += trailer.size();
    while (pos < xml.size() && is_space(xml[pos]))
        ++pos;
    if (pos >= xml.size() || xml[pos] != '>' || !only_spaces(xml, pos + 1, xml.size()))
        fail();
}

} // namespace orvane::detail
