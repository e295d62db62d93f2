#pragma once
// cookie_store: the in-memory cookie jar of the session. Cookies are ordered
// by reversed domain, so a look-up is one search per label of the host.
// Nothing is saved to disk.
//
// What a server can make it keep is bounded by RFC 6265's minimums (6.1),
// taken as ceilings: a cookie of more than 4096 bytes (name, value, domain
// and path) is not kept; past 50 cookies of one domain, or 3000 in all, the
// oldest stored one goes (a replaced cookie counts as new).
//
// The store has no lock. A session made by HttpSessionEmulator::createExt
// over a shared store serialises its own use; whoever else changes that
// store directly (the photo library adds its session cookie) must order
// those changes against the session's users.

#include "orvane/http/cookie.h"

#include <boost/utility/string_view.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::http {

class cookie_store {
public:
    static constexpr std::size_t kMaxCookieBytes = 4096;
    static constexpr std::size_t kMaxCookiesPerDomain = 50;
    static constexpr std::size_t kMaxCookies = 3000;

    using callback = std::function<void(const cookie&)>;
    // The cookies of one look-up, in sending order; valid until the store
    // changes.
    using found_cookies = std::vector<std::reference_wrapper<const cookie>>;

    cookie_store();
    cookie_store(const cookie_store& other);
    cookie_store& operator=(const cookie_store& other);
    cookie_store(cookie_store&& other) noexcept;
    cookie_store& operator=(cookie_store&& other) noexcept;
    ~cookie_store();

    // Stores the cookie, replacing the one of the same domain, name and path;
    // an expired cookie removes that one and is not stored, an oversized one
    // changes nothing. Update listeners hear a cookie that is stored (before
    // the store changes), removal listeners an expired one that removes a
    // stored cookie, and each cookie that the bounds push out.
    void update(const cookie& c);
    void update(cookie&& c);

    // The cookies to send to `host` (any case) and `path` ("" is "/"): those
    // of the host itself first, then of each parent domain, each group in
    // store order; host-only cookies only for their own host, secure ones
    // only over a secure channel, expired ones never; the cookie path must
    // path-match (RFC 6265 5.1.4, case-sensitive). Throws std::range_error
    // "can't split range" for a host of more than 8 labels and
    // std::length_error "host name exceeds limit" past 255 characters.
    found_cookies find(boost::string_view host, boost::string_view path, bool secure) const;

    // Every cookie in store order.
    std::vector<std::reference_wrapper<const cookie>> all() const;
    std::size_t size() const;
    // Removes every cookie without telling the listeners.
    void clear();
    void swap(cookie_store& other) noexcept;

    // Listeners for cookies of `domain` ("" for every cookie), or also of its
    // sub-domains. The id is one more than the largest held, the first 1.
    unsigned long attach_on_update_impl(callback&& call, std::string&& domain, bool includeSubDomains);
    unsigned long attach_on_remove_impl(callback&& call, std::string&& domain, bool includeSubDomains);
    void detach(unsigned long id);
    void detach_all();

    struct impl;

private:
    std::unique_ptr<impl> impl_;
};

} // namespace orvane::http
