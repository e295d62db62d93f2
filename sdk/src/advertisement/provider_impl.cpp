// provider::Impl: reads the catalogue document by depth (element names are
// free): root, region groups, applications, contexts, advertisements.
#include "advertisement/provider_impl.h"

#include "advertisement/instance_impl.h"

#include <boost/make_shared.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace orvane::advertisement {
namespace {

using boost::property_tree::ptree;

constexpr char kAttributes[] = "<xmlattr>";

struct Installation {
    const std::string& applicationId;
    const std::string& os;
    const std::string& version;
    const std::string& region;
    const std::string& locale;
};

std::string attribute(const ptree& attributes, const char* name)
{
    return attributes.get<std::string>(name, std::string());
}

// Skips a construct that ends with `end`; false when it never ends.
bool skipPast(const std::string& text, std::size_t& at, const char* end)
{
    const std::size_t found = text.find(end, at);
    if (found == std::string::npos)
        return false;
    at = found + std::char_traits<char>::length(end);
    return true;
}

// The deepest element nesting of the text, counted from its tags; a tag that
// never closes counts as the end of the text.
int nestingDepth(const std::string& text)
{
    int depth = 0;
    int deepest = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            if (!skipPast(text, at, "-->"))
                break;
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            if (!skipPast(text, at, "]]>"))
                break;
        } else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
            if (!skipPast(text, at, ">"))
                break;
        } else if (text.compare(at, 2, "</") == 0) {
            --depth;
            if (!skipPast(text, at, ">"))
                break;
        } else {
            // An opening tag; quoted attribute values may hold ">".
            char quote = 0;
            std::size_t end = at + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (end >= text.size())
                break;
            if (text[end - 1] != '/')
                deepest = std::max(deepest, ++depth);
            at = end + 1;
        }
    }
    return deepest;
}

ptree parse(const std::string& document)
{
    if (document.size() > provider::Impl::kMaxDocumentBytes)
        throw std::length_error("advertisement document larger than 1 MiB");
    if (nestingDepth(document) > provider::Impl::kMaxDepth)
        throw std::length_error("advertisement document nested too deeply");
    std::istringstream in(document);
    ptree tree;
    boost::property_tree::read_xml(in, tree);
    return tree;
}

boost::shared_ptr<details::context> readContext(const ptree& node, std::uint32_t seed)
{
    auto context = boost::make_shared<details::context>(std::string(), seed);
    for (const auto& [name, child] : node) {
        if (name == kAttributes) {
            context->name = attribute(child, "id");
            continue;
        }
        auto ad = boost::make_shared<details::rotation>();
        ad->rate = details::readRate(child.get<std::string>("<xmlattr>.rate", std::string()));
        ad->id = child.get<std::string>("<xmlattr>.id", std::string());
        ad->url = child.get<std::string>("url", std::string());
        ad->text = child.get<std::string>("text", std::string());
        ad->banner = child.get<std::string>("bannerurl", std::string());
        context->rotations.push_back(std::move(ad));
    }
    return context;
}

bool acceptsApplication(const ptree& attributes, const Installation& installation)
{
    const std::string id = attribute(attributes, "id");
    const std::string os = attribute(attributes, "os");
    return details::checkApplicationId(id, installation.applicationId) &&
           details::checkVersion(attribute(attributes, "min-version"), attribute(attributes, "max-version"),
                                 installation.version) &&
           (os.empty() || installation.os.empty() || os == installation.os);
}

void readApplication(const ptree& node, const Installation& installation, std::uint32_t seed,
                     details::application& catalogue)
{
    for (const auto& [name, child] : node) {
        if (name == kAttributes) {
            if (!acceptsApplication(child, installation))
                return;
            continue;
        }
        catalogue.contexts.push_back(readContext(child, seed));
    }
}

void readRegionGroup(const ptree& node, const Installation& installation, std::uint32_t seed,
                     details::application& catalogue)
{
    for (const auto& [name, child] : node) {
        if (name == kAttributes) {
            if (!details::checkRegionAndLocale(attribute(child, "region"), installation.region) ||
                !details::checkRegionAndLocale(attribute(child, "locale"), installation.locale))
                return;
            continue;
        }
        readApplication(child, installation, seed, catalogue);
    }
}

} // namespace

provider::Impl::Impl(const std::string& document, const std::string& applicationId, const std::string& os,
                     const std::string& version, const std::string& region, const std::string& locale,
                     std::uint32_t seed)
{
    std::cout << "ADVERTISEMENT: " << region << ':' << locale << std::endl;
    const Installation installation{applicationId, os, version, region, locale};
    const ptree tree = parse(document);
    for (const auto& root : tree) {
        for (const auto& group : root.second)
            readRegionGroup(group.second, installation, seed, application_);
    }
}

boost::shared_ptr<instance> provider::Impl::advertise(const std::string& context)
{
    const boost::shared_ptr<details::context> found = application_.find(context);
    if (!found)
        return {};
    const boost::shared_ptr<details::rotation> ad = found->generate_ad();
    if (!ad)
        return {};
    return boost::make_shared<instance_impl>(ad->id, ad->url, ad->text, ad->banner);
}

} // namespace orvane::advertisement
