#pragma once
// RequestOptions: the one record that carries a request down from its
// transfer to the connection objects: a string tree with dotted paths and
// keys compared ignoring case ("Proxy.Type" is "proxy.type").
//
//   scheme, host, service, target, original_url  written by splitUrl only
//   method (verb as its number, GET 2), version (11), keep_alive, content
//   additional.<Field-Name>   one child per extra header field, in order
//   proxy (bool) with type (number), address, port, user, password
//   max_redirects, interruptOnHeaders, interruptOnFinishRange
//
// Values are text: numbers in decimal, bools "true"/"false" (read also as
// "1"/"0"), enumerations as their number. A value that does not read in full
// counts as absent.

#include "orvane/http/http_context.h"

#include <boost/algorithm/string/compare.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ptree.hpp>

#include <locale>
#include <string>
#include <type_traits>

namespace orvane::http {

namespace aux {

// Case-blind order, the tree's own key order.
template <typename String>
struct iless {
    bool operator()(const String& a, const String& b) const
    {
        return boost::algorithm::lexicographical_compare(a, b, boost::algorithm::is_iless(std::locale()));
    }
};

} // namespace aux

using RequestOptionTree = boost::property_tree::iptree;

namespace option {
constexpr char scheme[] = "scheme";
constexpr char host[] = "host";
constexpr char service[] = "service";
constexpr char target[] = "target";
constexpr char original_url[] = "original_url";
constexpr char method[] = "method";
constexpr char version[] = "version";
constexpr char keep_alive[] = "keep_alive";
constexpr char content[] = "content";
constexpr char additional[] = "additional";
constexpr char proxy[] = "proxy";
constexpr char proxy_type[] = "proxy.type";
constexpr char proxy_address[] = "proxy.address";
constexpr char proxy_port[] = "proxy.port";
constexpr char proxy_user[] = "proxy.user";
constexpr char proxy_password[] = "proxy.password";
constexpr char max_redirects[] = "max_redirects";
constexpr char interruptOnHeaders[] = "interruptOnHeaders";
constexpr char interruptOnFinishRange[] = "interruptOnFinishRange";
} // namespace option

class RequestOptions {
public:
    RequestOptions() = default;
    explicit RequestOptions(RequestOptionTree tree) : tree_(std::move(tree)) {}

    // Replaces the value at the path. Throws std::logic_error "reserved option
    // <key>" for a key only splitUrl writes.
    template <typename T>
    void setOption(const std::string& key, const T& value)
    {
        refuseReserved(key);
        if constexpr (std::is_enum_v<T>)
            tree_.put(key, static_cast<std::underlying_type_t<T>>(value));
        else
            tree_.put(key, value);
    }

    // Appends a child, also when one of that key exists. Same refusal.
    void addOption(const std::string& key, const std::string& value);

    // The value at the path, or `defaultValue` when absent or unreadable.
    template <typename T>
    T getOption(const std::string& key, const T& defaultValue) const
    {
        if constexpr (std::is_enum_v<T>) {
            const auto number = tree_.get_optional<std::underlying_type_t<T>>(key);
            return number ? static_cast<T>(*number) : defaultValue;
        } else {
            return tree_.get<T>(key, defaultValue);
        }
    }

    // Throws boost::property_tree::ptree_bad_path when absent.
    std::string getOption(const std::string& key) const;

    // Removes the top-level children named `key`. Same refusal.
    void removeOption(const std::string& key);

    // One more "additional.<name>" child. Throws std::logic_error "header
    // name shouldn't contain dots", or "unexpected header <name>" for a field
    // the connection decides itself (Connection, Content-Length, …).
    void addHeader(const std::string& name, const std::string& value);
    // Removes every extra header field of that name (any case).
    void removeHeader(const std::string& name);

    static bool isReservedHeader(const std::string& name);
    static bool isReservedOption(const std::string& key);

    // Writes scheme, host (only when the URL has one), service (the port, or
    // the scheme), target and original_url (without user information and
    // fragment). Throws std::invalid_argument for text that is no URL.
    void splitUrl(const std::string& url);

    // The proxy block (only when enabled and with an address; the user only
    // when not empty) and max_redirects.
    void writeProxy(const HttpConnectionSettings& settings);

    const RequestOptionTree& tree() const { return tree_; }

private:
    static void refuseReserved(const std::string& key);

    RequestOptionTree tree_;
};

} // namespace orvane::http
