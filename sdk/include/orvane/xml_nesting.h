#pragma once
// xmlNestingWithin: the bound that every XML document from the network passes
// before a parser sees it. XML parsers recurse, or keep a node, per element
// level: 100,000 nested elements (700 KB) exhaust the stack of QDom and of
// the property tree's parser alike.
//
//   if (!orvane::xmlNestingWithin(body))
//       return refuse();   // deeper than 64 levels: not parsed at all
//
// The count follows the markup as the parsers read it, over the bytes: the
// root element is level 1; comments, CDATA sections, processing instructions
// and quoted attribute values hold no elements; an element written "<a/>"
// adds no level. Text that is no well-formed XML is left to the parser,
// except where the count could otherwise miss elements that a parser finds:
//   - a document type whose internal subset quotes "<" or "&" (an entity
//     could carry elements that only the parser's expansion shows), or holds
//     anything but declarations, comments and processing instructions;
//   - a NUL byte (no XML text holds one: UTF-16 and UTF-32 documents, whose
//     markup the byte count cannot see);
//   - an XML declaration naming an encoding other than UTF-8, US-ASCII,
//     ISO-8859-n or windows-125n, in which "<" or a quote may be written as
//     other bytes (UTF-7, EBCDIC, ISO-2022).
// All of these are refused like a document too deep.

#include <cstddef>
#include <string_view>

namespace orvane {

// The deepest element nesting read from outside.
constexpr std::size_t kMaxXmlDepth = 64;

// False when the document nests deeper than `maxDepth` levels, or is refused
// for one of the reasons above.
bool xmlNestingWithin(std::string_view document, std::size_t maxDepth = kMaxXmlDepth);

} // namespace orvane
