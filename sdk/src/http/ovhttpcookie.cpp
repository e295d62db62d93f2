// cookie and parse(): one cookie in one buffer, and Set-Cookie reading after
// RFC 6265.

#include "orvane/http/cookie.h"

#include "http/cookie_text.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>
#include <boost/throw_exception.hpp>

#include <libpsl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>

namespace orvane::http {

namespace {

using namespace cookie_text;

// Field ranges are pairs of unsigned short offsets into data_, so the whole buffer is capped at
// the largest unsigned short to keep every offset representable.
constexpr std::size_t maxData = 65535;

boost::posix_time::ptime utcNow()
{
    return boost::posix_time::second_clock::universal_time();
}

// A fixed set of ASCII whitespace characters, so the result does not depend on the locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

boost::string_view trimmed(boost::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// RFC 6265 section 5.1.1. None for a text that is no cookie date.
boost::optional<boost::posix_time::ptime> cookieDate(boost::string_view text)
{
    // Tab, space and the ASCII punctuation ranges split a date into tokens. Digits, letters and
    // ':' are not delimiters, so "08:49:37" stays one token.
    auto delimiter = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
               (u >= 0x7B && u <= 0x7E);
    };
    // Reads at most five digits starting at `at`, moving `at` past them, and returns the count
    // read with their value. The cap keeps the value within 99999, and any longer run then fails
    // every count check below.
    auto digits = [](boost::string_view token, std::size_t& at) {
        std::size_t n = 0;
        int value = 0;
        while (at < token.size() && token[at] >= '0' && token[at] <= '9' && n < 5) {
            value = value * 10 + (token[at] - '0');
            ++at;
            ++n;
        }
        return std::make_pair(n, value);
    };
    // n1..n2 digits, then the end or a non-digit.
    auto number = [&](boost::string_view token, std::size_t& at, std::size_t least, std::size_t most, int& out) {
        // `at` has already moved when this fails, so each later attempt on the same token resets
        // it to 0 first.
        const auto [n, value] = digits(token, at);
        if (n < least || n > most)
            return false;
        out = value;
        return true;
    };

    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    bool haveTime = false, haveDay = false, haveMonth = false, haveYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;

    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && delimiter(text[i]))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !delimiter(text[j]))
            ++j;
        const boost::string_view token = text.substr(i, j - i);
        i = j;
        if (token.empty())
            continue;

        std::size_t at = 0;
        int h, m, s;
        // The time is tried first. "08:49:37" gives 8, 49, 37; a token such as "09" fails at the
        // first ':' check and falls through to the day.
        if (!haveTime && number(token, at, 1, 2, h) && at < token.size() && token[at++] == ':' &&
            number(token, at, 1, 2, m) && at < token.size() && token[at++] == ':' && number(token, at, 1, 2, s)) {
            haveTime = true;
            hour = h, minute = m, second = s;
            continue;
        }
        at = 0;
        int d;
        // Traced for "Wed, 09 Jun 2021 10:18:14 GMT": "Wed" matches nothing, "09" becomes the day,
        // "Jun" month 6, "2021" the year (the day is already taken and "202" is no month),
        // "10:18:14" the time, and "GMT" is ignored. The first token of one or two digits is
        // always taken as the day.
        if (!haveDay && number(token, at, 1, 2, d)) {
            haveDay = true;
            day = d;
            continue;
        }
        // Only the first three letters are compared, so "June" and "JANUARY" also match.
        if (!haveMonth && token.size() >= 3) {
            const std::string head = lowerCopy(token.substr(0, 3));
            const auto found = std::find(std::begin(months), std::end(months), head);
            if (found != std::end(months)) {
                haveMonth = true;
                month = static_cast<int>(found - std::begin(months)) + 1;
                continue;
            }
        }
        at = 0;
        int y;
        if (!haveYear && number(token, at, 2, 4, y)) {
            haveYear = true;
            year = y;
            continue;
        }
    }
    // Years 70 to 99 become 1970 to 1999 and 0 to 69 become 2000 to 2069, so "21" means 2021.
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    // A missing time, day, month or year, a year before 1601, or a field out of range all give
    // none.
    if (!haveTime || !haveDay || !haveMonth || !haveYear || day < 1 || day > 31 || year < 1601 || hour > 23 ||
        minute > 59 || second > 59)
        return boost::none;
    try {
        return boost::posix_time::ptime(boost::gregorian::date(static_cast<unsigned short>(year),
                                                               static_cast<unsigned short>(month),
                                                               static_cast<unsigned short>(day)),
                                        boost::posix_time::hours(hour) + boost::posix_time::minutes(minute) +
                                            boost::posix_time::seconds(second));
    } catch (const std::out_of_range&) {
        return boost::none;   // 31 February
    }
}

// Max-Age: an optional "-" and digits; none otherwise.
boost::optional<long long> maxAge(boost::string_view text)
{
    // Only an optional leading '-' followed by digits gets through. "+5" and "5s" give none, and
    // "-" alone passes this loop but from_chars then fails on it.
    if (text.empty() || !(text.front() == '-' || (text.front() >= '0' && text.front() <= '9')))
        return boost::none;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return boost::none;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow clamps instead of failing: a huge negative age becomes the smallest long long,
    // which counts as already expired, and a huge positive one becomes the largest, which later()
    // clamps.
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    if (error != std::errc() || end != text.data() + text.size())
        return boost::none;
    return value;
}

// now + seconds, at most the last second ptime can hold.
boost::posix_time::ptime later(const boost::posix_time::ptime& now, long long seconds)
{
    const boost::posix_time::ptime last(boost::posix_time::max_date_time);
    // room is the number of seconds left before max_date_time. Any larger request returns that
    // last instant, so the addition below never leaves ptime's range.
    const long long room = (last - now).total_seconds();
    if (seconds >= room)
        return last;
    return now + boost::posix_time::seconds(static_cast<long>(seconds));
}

bool isIpAddress(const std::string& host)
{
    // make_address accepts IPv4 and IPv6 text; a host name gives an error code and therefore
    // false.
    boost::system::error_code ec;
    boost::asio::ip::make_address(host, ec);
    return !ec;
}

bool isPublicSuffix(const std::string& domain)
{
    // Debian's list from the publicsuffix package; the built-in one when
    // that cannot be read.
    static const psl_ctx_t* const list = [] {
        // Set up once, on the first call. If neither list is available, the list is null and no
        // domain counts as a public suffix.
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list && psl_is_public_suffix(list, domain.c_str());
}

} // namespace

// "/a/b/c" gives "/a/b", "/a" gives "/", and an empty or relative path such as "a/b" also gives
// "/".
std::string default_cookie_path(boost::string_view requestPath)
{
    if (requestPath.empty() || requestPath.front() != '/')
        return "/";
    const auto last = requestPath.rfind('/');
    if (last == 0)
        return "/";
    return std::string(requestPath.substr(0, last));
}

cookie::cookie() : cookie(&utcNow) {}

// A null getter is rejected here because expired() calls it without a check.
cookie::cookie(now_getter_type now) : now_(now), expires_(boost::posix_time::min_date_time)
{
    if (!now_)
        boost::throw_exception(std::invalid_argument("cookie: undefined utc getter"));
    data_.reserve(128);
}

bool cookie::expired() const
{
    // A cookie that is not persistent never expires, whatever expires_ holds.
    return persistent() && now_() >= expires_;
}

cookie& cookie::expires(const boost::posix_time::ptime& when)
{
    expires_ = when;
    return *this;
}

// The bit is widened to 64 bits before it is inverted, so clearing it does not also clear bits 32
// to 63 where unsigned long has 32 bits.
cookie& cookie::flag(unsigned long bit, bool on)
{
    if (on)
        flags_ |= bit;
    else
        flags_ &= ~static_cast<std::uint64_t>(bit);
    return *this;
}

cookie& cookie::same_site(scope value)
{
    // Same-site lives in bits 4 and 5 (mask 0x30), and the value is cut to two bits. For example,
    // value 2 gives 0x20.
    flags_ = (flags_ & ~std::uint64_t{0x30}) | ((static_cast<std::uint64_t>(value) & 3u) << 4);
    return *this;
}

cookie& cookie::flags(unsigned long value)
{
    flags_ = value;
    return *this;
}

// The old text is erased first, shifting the fields after it, and the new text is then appended at
// the end of data_, so each set moves this field to the end of the buffer.
cookie& cookie::set(range_type& range, boost::string_view text)
{
    if (range.first != range.second)
        erase(range);
    range = print(text);
    return *this;
}

cookie& cookie::domain(boost::string_view text)
{
    const std::string lowered = lowerCopy(text);
    set(domain_, lowered);
    normalize_domain();
    update_rdomain();
    return *this;
}

cookie::range_type cookie::print(boost::string_view text)
{
    throw_on_data_overflow(data_.size() + text.size());
    // The overflow check above makes this cast fit. For example, 10 bytes of data plus "abc" give
    // the range {10, 13}.
    const range_type range{buffer_size(), static_cast<unsigned short>(data_.size() + text.size())};
    data_.insert(data_.end(), text.begin(), text.end());
    return range;
}

// Every other field that starts at or after the erased end moves down by the erased length:
// erasing {2, 5} turns {7, 9} into {4, 6}. This relies on the field ranges never overlapping.
void cookie::erase(range_type& range)
{
    throw_on_invalid_range(range);
    const unsigned short length = range.second - range.first;
    data_.erase(data_.begin() + range.first, data_.begin() + range.second);
    const unsigned short end = range.second;
    for (range_type* field : {&name_, &value_, &domain_, &path_, &rdomain_}) {
        if (field == &range || field->first < end)
            continue;
        field->first -= length;
        field->second -= length;
    }
    range = new_range();
}

// The view points into data_, so any later print or erase, which can reallocate data_ or shift its
// bytes, leaves it dangling.
boost::string_view cookie::as_string_view(const range_type& range) const
{
    throw_on_invalid_range(range);
    return boost::string_view(data_.data() + range.first, range.second - range.first);
}

void cookie::throw_on_invalid_range(const range_type& range) const
{
    if (range.first > range.second || range.second > data_.size())
        boost::throw_exception(std::range_error("invalid range"));
}

void cookie::throw_on_data_overflow(std::size_t size)
{
    if (size > maxData)
        boost::throw_exception(std::overflow_error("cookie overflow"));
}

// ".example.com" becomes "example.com". domain_ itself is moved separately and is left out of the
// shift loop.
void cookie::normalize_domain()
{
    // The domain was the last text appended, so the bytes after it move down.
    if (domain_.second > domain_.first && data_[domain_.first] == '.') {
        range_type dot{domain_.first, static_cast<unsigned short>(domain_.first + 1)};
        const range_type rest{dot.second, domain_.second};
        data_.erase(data_.begin() + dot.first);
        domain_ = {static_cast<unsigned short>(rest.first - 1), static_cast<unsigned short>(rest.second - 1)};
        for (range_type* field : {&name_, &value_, &path_, &rdomain_})
            if (field->first >= rest.second) {
                --field->first;
                --field->second;
            }
    }
}

void cookie::update_rdomain()
{
    if (rdomain_.first != rdomain_.second)
        erase(rdomain_);
    // The domain is copied out of data_ because print below may reallocate the buffer that a view
    // would point into.
    const std::string text(domain());
    if (text.empty()) {
        rdomain_ = new_range();
        return;
    }
    std::array<boost::string_view, maxLabels> labels;
    const std::size_t count = split(boost::string_view(text), '.', labels);
    std::string reversed;
    reversed.reserve(text.size());
    for (std::size_t i = count; i-- > 0;) {
        reversed.append(labels[i].data(), labels[i].size());
        if (i != 0)
            reversed += '.';
    }
    rdomain_ = print(reversed);
}

// Builds the result in a local cookie and assigns out only on success; on any rejection out is
// left untouched and false is returned.
bool parse(cookie& out, boost::string_view header, boost::string_view host, boost::string_view path, bool secure)
{
    std::array<boost::string_view, maxParts> parts;
    // parts[0] is the name=value pair, and the rest are attributes.
    const std::size_t count = split(header, ';', parts);
    if (count == 0)
        return false;

    const std::string lowHost = lowerCopy(host);
    std::array<boost::string_view, maxLabels> hostLabels;
    splitHost(lowHost, hostLabels);

    const boost::string_view pair = parts[0];
    const auto equals = pair.find('=');
    if (equals == boost::string_view::npos)
        return false;
    boost::string_view name = trimmed(pair.substr(0, equals));
    if (name.empty())
        return false;
    bool prefixed = false;
    // The prefix is stripped from the stored name, so "__Secure-id=1" is stored as "id". A
    // prefixed cookie without attributes is rejected further down.
    for (const boost::string_view prefix : {boost::string_view("__Host-"), boost::string_view("__Secure-")})
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
            prefixed = true;
            break;
        }
    boost::string_view value = trimmed(pair.substr(equals + 1));
    // Quotes are removed only when both ends have one: "\"abc\"" becomes abc, while "\"abc" stays
    // as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);

    cookie made;
    made.name(name).value(value);

    if (count == 1) {
        if (prefixed)
            return false;
        // Without attributes the cookie is a host-only session cookie for the request host, uses
        // the default path, and takes its secure flag from the request.
        made.domain(lowHost).path(default_cookie_path(path)).host_only(true).secure(secure);
        out = std::move(made);
        return true;
    }

    boost::optional<std::string> domainValue;
    boost::optional<boost::string_view> pathValue;
    boost::optional<boost::posix_time::ptime> expiresValue;
    // std::optional here: GCC's optimiser takes the empty storage of a
    // boost::optional of a plain type for a read of uninitialised data.
    std::optional<long long> maxAgeValue;
    std::optional<cookie::scope> sameSite;
    bool secureNoted = false;
    bool httpOnly = false;

    for (std::size_t i = 1; i < count; ++i) {
        const boost::string_view part = trimmed(parts[i]);
        if (part.empty())
            continue;
        const auto eq = part.find('=');
        const boost::string_view attribute = trimmed(part.substr(0, eq));
        const boost::string_view attrValue =
            eq == boost::string_view::npos ? boost::string_view() : trimmed(part.substr(eq + 1));
        auto is = [&](const char* known) { return boost::algorithm::iequals(attribute, known); };

        // Attribute names are compared case-insensitively, and when an attribute repeats, the last
        // usable value wins. An Expires that is not a valid date and an unknown SameSite value are
        // ignored.
        if (is("secure")) {
            secureNoted = true;
        } else if (is("httponly")) {
            httpOnly = true;
        } else if (attrValue.empty()) {
            continue;   // an attribute that needs a value and has none
        } else if (is("domain")) {
            domainValue = lowerCopy(attrValue);
        } else if (is("path")) {
            pathValue = attrValue;
        } else if (is("expires")) {
            if (auto when = cookieDate(attrValue))
                expiresValue = when;
        } else if (is("max-age")) {
            if (auto age = maxAge(attrValue))
                maxAgeValue = *age;
        } else if (is("samesite")) {
            if (boost::algorithm::iequals(attrValue, "strict"))
                sameSite = cookie::strict;
            else if (boost::algorithm::iequals(attrValue, "lax"))
                sameSite = cookie::lax;
        }
    }

    if (expiresValue)
        made.expires(*expiresValue).persistent(true);
    // Max-Age is applied after Expires, so it wins when both are present. A value of zero or less
    // sets min_date_time and makes the cookie expire at once; Max-Age=3600 means one hour from
    // now.
    if (maxAgeValue) {
        made.expires(*maxAgeValue <= 0 ? boost::posix_time::ptime(boost::posix_time::min_date_time)
                                       : later(utcNow(), *maxAgeValue))
            .persistent(true);
    }

    std::string domain;
    if (domainValue && !domainValue->empty() && domainValue->front() == '.')
        domainValue->erase(0, 1);
    if (domainValue && !domainValue->empty()) {
        domain = *domainValue;
        // For an IP address host, Domain must equal the host exactly, and the cookie then becomes
        // host-only.
        if (isIpAddress(lowHost)) {
            if (domain != lowHost)
                return false;
            domainValue.reset();
        } else {
            // With host "a.example.com" and domain "example.com", the host ends with the domain
            // and a '.' comes before it, so they match. Host "badexample.com" fails because the
            // character before the suffix is 'd'.
            const bool matches = lowHost == domain ||
                                 (lowHost.size() > domain.size() && boost::algorithm::ends_with(lowHost, domain) &&
                                  lowHost[lowHost.size() - domain.size() - 1] == '.');
            if (!matches)
                return false;
            // A public suffix is accepted only when it is the host itself; for example, Domain=com
            // sent by host a.com is rejected.
            if (isPublicSuffix(domain)) {
                if (domain != lowHost)
                    return false;
                domainValue.reset();   // the host itself: host-only
            }
        }
    } else {
        domainValue.reset();
    }
    if (domainValue)
        made.domain(domain).host_only(false);
    else
        made.domain(lowHost).host_only(true);

    // A missing path, or one that does not start with '/', falls back to the default path built
    // from the request path.
    if (pathValue && pathValue->starts_with('/'))
        made.path(*pathValue);
    else
        made.path(default_cookie_path(path));

    // A Secure cookie received over a non-secure request rejects the whole header. Unlike the
    // attribute-less case above, the secure flag is set here only by the attribute.
    if (secureNoted) {
        if (!secure)
            return false;
        made.secure(true);
    }
    made.http_only(httpOnly);
    if (sameSite)
        made.same_site(*sameSite);

    out = std::move(made);
    return true;
}

} // namespace orvane::http
