#pragma once
// cookie: one cookie as the session keeps it, and parse(), which makes one
// from a Set-Cookie header after RFC 6265 (sections 5.1-5.3).
//
// All texts share one buffer addressed by 16-bit ranges, so a cookie is one
// allocation and at most 65535 bytes. Domains are kept in lower case, and a
// reversed copy ("news.site.tld" -> "tld.site.news") orders the store.
//
//   cookie c;
//   if (parse(c, "sid=1; Domain=site.tld; Path=/", "news.site.tld", "/login", true))
//       store.update(std::move(c));

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/utility/string_view.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvane::http {

class cookie {
public:
    using range_type = std::pair<unsigned short, unsigned short>;
    using now_getter_type = boost::posix_time::ptime (*)();
    // SameSite.
    enum scope : unsigned { strict = 0, lax = 1 };

    cookie();
    // Throws std::invalid_argument "cookie: undefined utc getter" for null.
    explicit cookie(now_getter_type now);
    cookie(const cookie&) = default;
    cookie(cookie&&) noexcept = default;
    cookie& operator=(const cookie&) = default;
    cookie& operator=(cookie&&) noexcept = default;
    ~cookie() = default;

    boost::string_view name() const { return as_string_view(name_); }
    boost::string_view value() const { return as_string_view(value_); }
    boost::string_view domain() const { return as_string_view(domain_); }
    boost::string_view path() const { return as_string_view(path_); }
    boost::string_view rdomain() const { return as_string_view(rdomain_); }
    const boost::posix_time::ptime& expires() const { return expires_; }
    // Persistent, and the clock is at or past the expiry.
    bool expired() const;
    bool persistent() const { return flags_ & persistent_bit; }
    bool host_only() const { return flags_ & host_only_bit; }
    bool secure() const { return flags_ & secure_bit; }
    bool http_only() const { return flags_ & http_only_bit; }
    unsigned long flags() const { return flags_; }
    scope same_site() const { return static_cast<scope>((flags_ >> 4) & 3u); }

    cookie& expires(const boost::posix_time::ptime& when);
    cookie& persistent(bool on) { return flag(persistent_bit, on); }
    cookie& host_only(bool on) { return flag(host_only_bit, on); }
    cookie& secure(bool on) { return flag(secure_bit, on); }
    cookie& http_only(bool on) { return flag(http_only_bit, on); }
    cookie& same_site(scope value);
    cookie& flags(unsigned long value);

    // Texts; the domain is lower-cased, loses one leading "." and refreshes
    // the reversed domain. Throw std::overflow_error "cookie overflow" past
    // 65535 bytes, std::range_error "can't split range" for a domain of more
    // than 8 labels.
    cookie& name(boost::string_view text) { return set(name_, text); }
    cookie& value(boost::string_view text) { return set(value_, text); }
    cookie& path(boost::string_view text) { return set(path_, text); }
    cookie& domain(boost::string_view text);

    // The texts' buffer, for the setters and the parser.
    unsigned short buffer_size() const { return static_cast<unsigned short>(data_.size()); }
    range_type new_range() const { return {buffer_size(), buffer_size()}; }
    range_type print(boost::string_view text);
    range_type print(std::nullptr_t) { return new_range(); }
    // Removes the range's bytes; ranges after it move down; `range` becomes
    // empty at the end. std::range_error "invalid range" when it is invalid.
    void erase(range_type& range);
    boost::string_view as_string_view(const range_type& range) const;
    void throw_on_invalid_range(const range_type& range) const;
    static void throw_on_data_overflow(std::size_t size);
    void normalize_domain();
    void update_rdomain();

private:
    static constexpr unsigned long persistent_bit = 1, host_only_bit = 2, secure_bit = 4, http_only_bit = 8;

    cookie& flag(unsigned long bit, bool on);
    cookie& set(range_type& range, boost::string_view text);

    now_getter_type now_;
    std::vector<char> data_;
    range_type name_{0, 0}, value_{0, 0}, domain_{0, 0}, path_{0, 0}, rdomain_{0, 0};
    boost::posix_time::ptime expires_;
    std::uint64_t flags_ = 0;
};

// Reads one Set-Cookie header received from `host` for `path` over a secure
// channel or not. True when it gives a cookie, which then replaces `out`;
// false when the header is refused (no name, a Domain the host may not set,
// Secure over plain HTTP, a prefixed name without attributes), and `out`
// stays as it was.
//
// A Domain must domain-match the host and be no public suffix (libpsl); an
// IP-address host takes no Domain but itself. Without a Path, or with one
// not starting with "/", the path is the directory of `path`. Max-Age wins
// over Expires; expiry saturates at the end of ptime's range.
//
// Throws std::range_error "can't split range" for more than 16 parts or a
// host of more than 8 labels, std::length_error "host name exceeds limit"
// for a host over 255 characters, std::overflow_error "cookie overflow".
bool parse(cookie& out, boost::string_view header, boost::string_view host, boost::string_view path, bool secure);

// RFC 6265 default-path: "/a/b" -> "/a", "/a" -> "/", "" or "x" -> "/".
std::string default_cookie_path(boost::string_view requestPath);

} // namespace orvane::http
