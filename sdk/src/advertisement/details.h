#pragma once
// The advertisement catalogue's parts (orvane::advertisement::details):
// rotation (one advertisement of a context), context (a display context with
// its random generator), application (the catalogue's contexts), and the
// tests the reader applies to region, language, application and version.

#include <boost/random/linear_congruential.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::advertisement::details {

struct rotation {
    std::string id;
    std::string unused;   // a second text field that no document fills
    std::string url;
    std::string text;
    std::string banner;
    std::uint32_t rate = 0;

    boost::shared_ptr<rotation> clone() const;
};

class context {
public:
    context(std::string name, std::uint32_t seed);

    std::string name;
    std::vector<boost::shared_ptr<rotation>> rotations;

    // A copy of one advertisement, drawn by rate; empty when there is none or
    // the rates add up to 0.
    boost::shared_ptr<rotation> generate_ad();

private:
    boost::random::rand48 generator_;
};

struct application {
    std::vector<boost::shared_ptr<context>> contexts;

    // The first context whose name is empty or equals `name`; empty if none.
    boost::shared_ptr<context> find(const std::string& name) const;
};

// "a.b.c.d" (also with "," between parts; runs of separators count as one)
// of four 16-bit numbers into part1 << 48 | part2 << 32 | part3 << 16 | part4.
bool parseVersion(const std::string& text, std::uint64_t& version);
// minimum <= version <= maximum; a minimum that does not parse is 0, a
// maximum that does not parse is the largest value, a version that does not
// parse passes.
bool checkVersion(const std::string& minimum, const std::string& maximum, const std::string& version);
// `list`: comma-separated values, blanks ignored, any case; "*", an empty
// list or an empty value accept everything.
bool checkRegionAndLocale(const std::string& list, const std::string& value);
// Either empty, or equal.
bool checkApplicationId(const std::string& expected, const std::string& actual);
// The rate attribute: an unsigned 32-bit decimal ("+" allowed); malformed,
// empty or written with a minus sign, 0.
std::uint32_t readRate(const std::string& text);
// The first index whose running sum is not below a uniform draw from
// [0, last running sum); `probabilities` must not be empty.
int generate_prob(boost::random::rand48& generator, const std::vector<double>& probabilities);

} // namespace orvane::advertisement::details
