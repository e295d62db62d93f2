// orvane::advertisement::details: rotation, context, application and the
// reader's tests.
#include "advertisement/details.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>
#include <boost/random/uniform_real_distribution.hpp>

#include <algorithm>
#include <limits>
#include <numeric>

namespace orvane::advertisement::details {

boost::shared_ptr<rotation> rotation::clone() const
{
    // A member-wise copy: the caller gets its own rotation, sharing no strings with the
    // catalogue's, so it may keep or change it freely.
    return boost::make_shared<rotation>(*this);
}

context::context(std::string name_, std::uint32_t seed) : name(std::move(name_)), generator_(seed) {}

boost::shared_ptr<rotation> context::generate_ad()
{
    // 64 bits: many large rates must not wrap to a small or zero sum.
    std::uint64_t sum = 0;
    for (const auto& ad : rotations)
        sum += ad->rate;
    // Tested after summing: with no rotations or only zero rates there is nothing to divide by,
    // and generate_prob needs a non-empty vector.
    if (rotations.empty() || sum == 0)
        return {};
    std::vector<double> running;
    running.reserve(rotations.size());
    double total = 0;
    // Builds running shares of the sum: rates 1, 3 and 0 (sum 4) give 0.25, 1.0 and 1.0.
    for (const auto& ad : rotations) {
        total += static_cast<double>(ad->rate) / static_cast<double>(sum);
        running.push_back(total);
    }
    return rotations[generate_prob(generator_, running)]->clone();
}

boost::shared_ptr<context> application::find(const std::string& name) const
{
    // An unnamed context matches every name and the first match wins, so an unnamed context
    // earlier in the list hides named ones after it.
    const auto found = std::find_if(contexts.begin(), contexts.end(), [&](const boost::shared_ptr<context>& c) {
        return c->name.empty() || c->name == name;
    });
    return found == contexts.end() ? boost::shared_ptr<context>() : *found;
}

bool parseVersion(const std::string& text, std::uint64_t& version)
{
    std::vector<std::string> parts;
    // Compressed separators let "1..2.3.4" give four parts; a leading or trailing separator still
    // yields an empty part, which then fails the conversion below.
    boost::split(parts, text, boost::is_any_of(".,"), boost::token_compress_on);
    if (parts.size() != 4)
        return false;
    std::uint64_t value = 0;
    for (const std::string& part : parts) {
        // Read wider and bound here: lexical_cast into a 16-bit type
        // multiplies in int and overflows on long digit runs.
        std::uint32_t number = 0;
        if (!boost::conversion::try_lexical_convert(part, number) || number > 0xFFFF)
            return false;
        value = value << 16 | number;
    }
    version = value;
    return true;
}

bool checkVersion(const std::string& minimum, const std::string& maximum, const std::string& version)
{
    std::uint64_t low = 0;
    std::uint64_t high = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    if (!parseVersion(minimum, low))
        low = 0;
    if (!parseVersion(maximum, high))
        high = std::numeric_limits<std::uint64_t>::max();
    if (!parseVersion(version, value))
        return true;
    return low <= value && value <= high;
}

bool checkRegionAndLocale(const std::string& list, const std::string& value)
{
    // Both sides are lower-cased so "US" matches "us"; blanks are stripped from the list only, not
    // from the value.
    const std::string wanted = boost::algorithm::to_lower_copy(value);
    std::vector<std::string> parts;
    boost::split(parts, boost::algorithm::erase_all_copy(list, " "), boost::is_any_of(","),
                 boost::token_compress_on);
    std::vector<std::string> named;
    for (std::string& part : parts) {
        boost::algorithm::to_lower(part);
        // A wildcard accepts at once wherever it stands: "de, *" accepts "fr".
        if (part == "*")
            return true;
        if (!part.empty())
            named.push_back(std::move(part));
    }
    // A list holding only commas and blanks counts as empty here.
    if (named.empty() || wanted.empty())
        return true;
    return std::find(named.begin(), named.end(), wanted) != named.end();
}

bool checkApplicationId(const std::string& expected, const std::string& actual)
{
    return expected.empty() || actual.empty() || expected == actual;
}

std::uint32_t readRate(const std::string& text)
{
    // Read as it is, "-1" would wrap to the largest rate and crowd out
    // every other advertisement.
    if (!text.empty() && text.front() == '-')
        return 0;
    std::uint32_t rate = 0;
    // Trailing text such as "5x" and values above 4294967295 fail the conversion and read as 0.
    if (!boost::conversion::try_lexical_convert(text, rate))
        return 0;
    return rate;
}

int generate_prob(boost::random::rand48& generator, const std::vector<double>& probabilities)
{
    // Drawing up to the last running sum rather than 1.0 keeps the draw within what the sums
    // actually reach after rounding.
    const double u = boost::random::uniform_real_distribution<double>(0.0, probabilities.back())(generator);
    // With sums 0.25, 1.0, 1.0 and u = 0.3 the scan stops at index 1, the first sum not below u.
    const auto found = std::find_if(probabilities.begin(), probabilities.end(), [u](double p) { return p >= u; });
    // Rounding may leave the last running sum a hair below the draw.
    if (found == probabilities.end())
        return static_cast<int>(probabilities.size()) - 1;
    return static_cast<int>(found - probabilities.begin());
}

} // namespace orvane::advertisement::details
