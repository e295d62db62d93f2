// provider::Impl: reads the catalogue document by depth (element names are
// free): root, region groups, applications, contexts, advertisements.
#include "advertisement/provider_impl.h"

#include "advertisement/instance_impl.h"
#include "orvane/xml_nesting.h"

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

// The child key under which property_tree stores an element's attributes; the read functions use
// it to tell the attribute node from child elements.
constexpr char kAttributes[] = "<xmlattr>";

// Holds references to the constructor's arguments, so it must not outlive the constructor that
// builds it.
struct Installation {
    const std::string& applicationId;
    const std::string& os;
    const std::string& version;
    const std::string& region;
    const std::string& locale;
};

std::string attribute(const ptree& attributes, const char* name)
{
    // A missing attribute reads as an empty string, which every check below treats as no
    // restriction.
    return attributes.get<std::string>(name, std::string());
}

ptree parse(const std::string& document)
{
    if (document.size() > provider::Impl::kMaxDocumentBytes)
        throw std::length_error("advertisement document larger than 1 MiB");
    // The parser recurses once per level.
    if (!xmlNestingWithin(document))
        throw std::length_error("advertisement document nested too deeply");
    std::istringstream in(document);
    ptree tree;
    // read_xml throws on malformed input; the exception leaves the Impl constructor, and
    // create_provider reports it as ParseError.
    boost::property_tree::read_xml(in, tree);
    return tree;
}

boost::shared_ptr<details::context> readContext(const ptree& node, std::uint32_t seed)
{
    // The name stays empty unless the element has an id attribute, and an unnamed context then
    // matches every requested name in application::find.
    auto context = boost::make_shared<details::context>(std::string(), seed);
    // Every child other than the attribute node is read as one advertisement; absent fields become
    // empty strings and an absent rate 0.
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
    // All three tests must pass; os is compared exactly, case included, and an empty value on
    // either side passes.
    return details::checkApplicationId(id, installation.applicationId) &&
           details::checkVersion(attribute(attributes, "min-version"), attribute(attributes, "max-version"),
                                 installation.version) &&
           (os.empty() || installation.os.empty() || os == installation.os);
}

void readApplication(const ptree& node, const Installation& installation, std::uint32_t seed,
                     details::application& catalogue)
{
    // Returns at the attribute node when the application does not apply; contexts are pushed only
    // for children met after the test passed, or for all children when the element has no
    // attributes.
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
            // A group failing either region or locale contributes no further applications.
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
    // Depth alone gives meaning: each top-level element is a root and each of its children a
    // region group, whatever their names.
    for (const auto& root : tree) {
        for (const auto& group : root.second)
            readRegionGroup(group.second, installation, seed, application_);
    }
}

boost::shared_ptr<instance> provider::Impl::advertise(const std::string& context)
{
    // A missing context and an empty draw both give an empty pointer, so callers see one outcome
    // for either.
    const boost::shared_ptr<details::context> found = application_.find(context);
    if (!found)
        return {};
    const boost::shared_ptr<details::rotation> ad = found->generate_ad();
    if (!ad)
        return {};
    // The instance copies id, url, text and banner, so it does not depend on the catalogue
    // afterwards.
    return boost::make_shared<instance_impl>(ad->id, ad->url, ad->text, ad->banner);
}

} // namespace orvane::advertisement
