// The nesting bound of remote XML documents against the parsers behind it:
// whatever it lets through, neither the property tree's parser (the
// advertisement catalogue) nor QDom (the appcast and the message feed)
// reads deeper than the bound.
#include "orvane/xml_nesting.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomNode>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Element levels of a property tree; attributes, comments and text are
// children named "<xml…>" that add none.
std::size_t treeDepth(const boost::property_tree::ptree& root)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const boost::property_tree::ptree*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& [name, child] : *node)
            if (!boost::algorithm::starts_with(name, "<xml"))
                pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

std::size_t domDepth(const QDomNode& root)
{
    std::size_t deepest = 0;
    std::vector<std::pair<QDomNode, std::size_t>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            if (child.isElement())
                pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string document(reinterpret_cast<const char*>(data), size);
    if (!orvane::xmlNestingWithin(document))
        return 0;
    try {
        std::istringstream in(document);
        boost::property_tree::ptree tree;
        boost::property_tree::read_xml(in, tree);
        if (treeDepth(tree) > orvane::kMaxXmlDepth)
            __builtin_trap();
    } catch (const std::exception&) {
    }
    QDomDocument dom;
    if (dom.setContent(QByteArray::fromStdString(document)) && domDepth(dom) > orvane::kMaxXmlDepth)
        __builtin_trap();
    return 0;
}
