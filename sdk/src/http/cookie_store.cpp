// cookie_store.

#include "orvane/http/cookie_store.h"

#include "http/cookie_text.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <set>
#include <stdexcept>

namespace orvane::http {

namespace {

using cookie_text::lowerCopy;

// RFC 6265 5.1.4: "/docs" matches "/docs", "/docs/x", not "/docsy" or "/DOCS".
bool pathMatches(boost::string_view cookiePath, boost::string_view requestPath)
{
    // An empty cookie path matches every request path.
    if (cookiePath.empty() || cookiePath == requestPath)
        return true;
    if (!requestPath.starts_with(cookiePath))
        return false;
    // After the prefix, the cookie path must end in '/' or the request path must go on with '/'.
    // For "/docs" against "/docsy" the next character is 'y', so the match fails. The index is in
    // range because the request path is strictly longer here.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// This is the size checked against kMaxCookieBytes: the lengths of these four texts added
// together.
std::size_t bytesOf(const cookie& c)
{
    return c.name().size() + c.value().size() + c.domain().size() + c.path().size();
}

} // namespace

struct cookie_store::impl {
    // A stored cookie with its age: the number of the update that stored it.
    struct stored {
        cookie c;
        // A smaller age means an older cookie, and oldest() picks the smallest one.
        std::uint64_t age;
    };

    // Entries are ordered by rdomain alone, so all cookies of one reversed domain fall in one
    // equal_range. is_transparent lets that lookup take a string_view without building a stored
    // entry.
    struct compare {
        using is_transparent = void;
        bool operator()(const stored& a, const stored& b) const { return a.c.rdomain() < b.c.rdomain(); }
        bool operator()(boost::string_view a, const stored& b) const { return a < b.c.rdomain(); }
        bool operator()(const stored& a, boost::string_view b) const { return a.c.rdomain() < b; }
    };
    using set = std::multiset<stored, compare>;

    struct callback_v {
        callback call;
        std::string domain;
        bool includeSubDomains = false;
        unsigned long id = 0;

        // A listener with an empty domain accepts every cookie. Otherwise the domain must match
        // without regard to case. With includeSubDomains, "a.site.tld" also matches "site.tld"
        // because a dot comes before the suffix, while "xsite.tld" does not.
        bool accept(const cookie& c) const
        {
            if (!call)
                return false;
            if (domain.empty())
                return true;
            const boost::string_view d = c.domain();
            if (boost::algorithm::iequals(d, domain))
                return true;
            return includeSubDomains && d.size() > domain.size() &&
                   boost::algorithm::iends_with(d, domain) && d[d.size() - domain.size() - 1] == '.';
        }
    };

    set cookies;
    // The first updateListeners entries are update listeners and the remove listeners follow them.
    // The attach and detach methods keep this split.
    std::vector<callback_v> callbacks;
    int updateListeners = 0;
    std::uint64_t updates = 0;

    template <typename Cookie>
    void update(Cookie&& c)
    {
        // A cookie over the size limit is dropped without notice. It calls no listener and does
        // not replace a stored cookie.
        if (bytesOf(c) > kMaxCookieBytes)
            return;
        const bool expired = c.expired();
        // Update listeners are called before the store changes, and only for a cookie that has not
        // expired.
        if (!expired)
            for (int i = 0; i < updateListeners; ++i)
                if (callbacks[i].accept(c))
                    callbacks[i].call(c);

        // A cookie's identity is its rdomain, name and path. A match is replaced. An expired
        // cookie that has a match removes it and tells the remove listeners.
        const auto [first, last] = cookies.equal_range(c.rdomain());
        const auto same = std::find_if(first, last, [&](const stored& s) {
            return s.c.name() == c.name() && s.c.path() == c.path();
        });
        if (same != last) {
            if (expired)
                tellRemoved(c);
            cookies.erase(same);
        }
        if (expired)
            return;
        // ++updates gives each insert a new, larger age, so a replaced cookie becomes the
        // youngest.
        const auto inserted = cookies.insert(stored{std::forward<Cookie>(c), ++updates});
        const auto [domainFirst, domainLast] = cookies.equal_range(inserted->c.rdomain());
        // Limits are checked after the insert. First the oldest cookie of this domain is evicted,
        // then the oldest cookie anywhere once the total is passed. Each eviction tells the remove
        // listeners.
        if (static_cast<std::size_t>(std::distance(domainFirst, domainLast)) > kMaxCookiesPerDomain)
            evict(oldest(domainFirst, domainLast));
        if (cookies.size() > kMaxCookies)
            evict(oldest(cookies.begin(), cookies.end()));
    }

    static set::const_iterator oldest(set::const_iterator first, set::const_iterator last)
    {
        return std::min_element(first, last, [](const stored& a, const stored& b) { return a.age < b.age; });
    }

    void evict(set::const_iterator victim)
    {
        // The cookie is copied before the erase, because the erase destroys the entry that victim
        // points to.
        const cookie gone = victim->c;
        cookies.erase(victim);
        tellRemoved(gone);
    }

    void tellRemoved(const cookie& c) const
    {
        // Remove listeners start at index updateListeners.
        for (std::size_t i = updateListeners; i < callbacks.size(); ++i)
            if (callbacks[i].accept(c))
                callbacks[i].call(c);
    }

    unsigned long nextId() const
    {
        // An id is the largest current id plus one, so the first id is 1. Once the largest id is
        // detached, its number can be given out again.
        unsigned long largest = 0;
        for (const auto& listener : callbacks)
            largest = std::max(largest, listener.id);
        return largest + 1;
    }
};

cookie_store::cookie_store() : impl_(std::make_unique<impl>()) {}
// A copy duplicates both the cookies and the attached listeners into a new impl.
cookie_store::cookie_store(const cookie_store& other) : impl_(std::make_unique<impl>(*other.impl_)) {}

cookie_store& cookie_store::operator=(const cookie_store& other)
{
    if (this != &other)
        impl_ = std::make_unique<impl>(*other.impl_);
    return *this;
}

// A moved-from store holds no impl, so only assignment or destruction should follow.
cookie_store::cookie_store(cookie_store&& other) noexcept = default;
cookie_store& cookie_store::operator=(cookie_store&& other) noexcept = default;
cookie_store::~cookie_store() = default;

void cookie_store::update(const cookie& c)
{
    impl_->update(c);
}

void cookie_store::update(cookie&& c)
{
    impl_->update(std::move(c));
}

cookie_store::found_cookies cookie_store::find(boost::string_view hostText, boost::string_view pathText,
                                               bool secure) const
{
    found_cookies found;
    if (hostText.empty())
        return found;
    const std::string host = lowerCopy(hostText);
    // An empty request path is treated as "/".
    const boost::string_view path = pathText.empty() ? boost::string_view("/") : pathText;

    std::array<boost::string_view, cookie_text::maxLabels> labels;
    // splitHost throws when the host has too many labels or characters, so find can throw.
    const std::size_t count = cookie_text::splitHost(host, labels);

    // "news.site.tld": "tld.site.news", then "tld.site", then "tld".
    for (std::size_t k = count; k >= 1; --k) {
        // Each pass builds the reversed suffix of k labels, longest first. For "a.b.c" (count 3)
        // the passes look up "c.b.a", then "c.b", then "c".
        std::string reversed;
        for (std::size_t i = 0; i < k; ++i) {
            if (i != 0)
                reversed += '.';
            const auto& label = labels[count - 1 - i];
            reversed.append(label.data(), label.size());
        }
        const auto [first, last] = impl_->cookies.equal_range(boost::string_view(reversed));
        for (auto it = first; it != last; ++it) {
            const cookie& c = it->c;
            // A host-only cookie needs exactly the lowercased host. A domain cookie is reached
            // from any host beneath its domain through the shorter suffixes.
            if (c.host_only() && c.domain() != host)
                continue;
            if (c.secure() && !secure)
                continue;
            // A cookie that expired after it was stored is skipped here but stays in the set.
            if (c.expired() || !pathMatches(c.path(), path))
                continue;
            found.emplace_back(c);
        }
    }
    return found;
}

std::vector<std::reference_wrapper<const cookie>> cookie_store::all() const
{
    std::vector<std::reference_wrapper<const cookie>> cookies;
    // The references point into the set, so erasing a cookie by update, eviction or clear leaves
    // its reference dangling.
    cookies.reserve(impl_->cookies.size());
    for (const auto& s : impl_->cookies)
        cookies.emplace_back(s.c);
    return cookies;
}

std::size_t cookie_store::size() const
{
    return impl_->cookies.size();
}

void cookie_store::clear()
{
    // Only the cookies go. Listeners stay attached, and no remove listener is called.
    impl_->cookies.clear();
}

void cookie_store::swap(cookie_store& other) noexcept
{
    impl_.swap(other.impl_);
}

unsigned long cookie_store::attach_on_update_impl(callback&& call, std::string&& domain, bool includeSubDomains)
{
    const unsigned long id = impl_->nextId();
    // Inserting at index updateListeners adds to the end of the update section, so remove
    // listeners stay after it.
    impl_->callbacks.insert(impl_->callbacks.begin() + impl_->updateListeners,
                            impl::callback_v{std::move(call), lowerCopy(domain), includeSubDomains, id});
    ++impl_->updateListeners;
    return id;
}

unsigned long cookie_store::attach_on_remove_impl(callback&& call, std::string&& domain, bool includeSubDomains)
{
    const unsigned long id = impl_->nextId();
    impl_->callbacks.push_back(impl::callback_v{std::move(call), lowerCopy(domain), includeSubDomains, id});
    return id;
}

void cookie_store::detach(unsigned long id)
{
    auto& callbacks = impl_->callbacks;
    const auto found = std::find_if(callbacks.begin(), callbacks.end(), [&](const auto& l) { return l.id == id; });
    if (found == callbacks.end())
        return;
    // If the entry found lies in the update section, the count shrinks so the split stays right.
    if (found - callbacks.begin() < impl_->updateListeners)
        --impl_->updateListeners;
    callbacks.erase(found);
}

void cookie_store::detach_all()
{
    impl_->callbacks.clear();
    impl_->updateListeners = 0;
}

} // namespace orvane::http
