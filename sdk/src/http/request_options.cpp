// RequestOptions.

#include "http/request_options.h"

#include "http/url_parts.h"
#include "orvane/logger.h"

#include <boost/container/flat_set.hpp>
#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace orvane::http {

namespace {

using NameSet = boost::container::flat_set<std::string, aux::iless<std::string>>;

} // namespace

void RequestOptions::refuseReserved(const std::string& key)
{
    // NameSet compares without case, so "Host" or "SCHEME" is refused as well.
    if (isReservedOption(key))
        boost::throw_exception(std::logic_error(orvane::aux::format("reserved option %1%", key)));
}

void RequestOptions::addOption(const std::string& key, const std::string& value)
{
    refuseReserved(key);
    // add and not put: a second call with the same key makes a sibling and leaves the first value
    // in place.
    tree_.add(key, value);
}

std::string RequestOptions::getOption(const std::string& key) const
{
    // get<std::string> throws ptree_bad_path when the path is absent.
    return tree_.get<std::string>(key);
}

void RequestOptions::removeOption(const std::string& key)
{
    refuseReserved(key);
    tree_.erase(key);
}

void RequestOptions::addHeader(const std::string& name, const std::string& value)
{
    // A dot would split the name into deeper path levels of the tree, so the field would no longer
    // sit directly under "additional".
    if (name.find('.') != std::string::npos)
        boost::throw_exception(std::logic_error("header name shouldn't contain dots"));
    if (isReservedHeader(name))
        boost::throw_exception(std::logic_error(orvane::aux::format("unexpected header %1%", name)));
    // The path starts with "additional", which is never reserved, so addOption's check passes; the
    // field is appended, so two calls with one name send two fields.
    addOption(std::string(option::additional) + "." + name, value);
}

void RequestOptions::removeHeader(const std::string& name)
{
    // Without an "additional" block there is nothing to remove; erase drops every child with that
    // key, compared without case by the iptree.
    if (auto fields = tree_.get_child_optional(option::additional))
        fields->erase(name);
}

bool RequestOptions::isReservedHeader(const std::string& name)
{
    // Built once on first use; the case-blind order makes "Content-Length" match "content-length".
    static const NameSet reserved{"connection", "proxy-connection", "content-length", "transfer-encoding", "upgrade"};
    return reserved.count(name) != 0;
}

bool RequestOptions::isReservedOption(const std::string& key)
{
    static const NameSet reserved{option::scheme, option::host, option::service, option::target,
                                  option::original_url};
    return reserved.count(key) != 0;
}

void RequestOptions::splitUrl(const std::string& url)
{
    const auto parts = parseUrl(url);
    // parseUrl's failure throws before anything is put, so a bad URL leaves the tree as it was.
    if (!parts)
        boost::throw_exception(std::invalid_argument("invalid URL"));
    tree_.put(option::scheme, parts->scheme);
    if (!parts->host.empty())
        tree_.put(option::host, parts->host);
    tree_.put(option::service, parts->port.empty() ? parts->scheme : parts->port);
    tree_.put(option::target, parts->target);
    tree_.put(option::original_url, parts->withoutSecrets);
}

void RequestOptions::writeProxy(const HttpConnectionSettings& settings)
{
    const HttpProxySettings& proxy = settings.proxy;
    // Erasing "proxy" drops its whole subtree, so a user or password from an earlier call cannot
    // survive settings without them.
    tree_.erase(option::proxy);
    if (proxy.enabled && !proxy.address.empty()) {
        tree_.put(option::proxy, true);
        tree_.put(option::proxy_type, static_cast<std::int32_t>(proxy.type));
        tree_.put(option::proxy_address, proxy.address);
        tree_.put(option::proxy_port, proxy.port);
        if (!proxy.user.empty()) {
            tree_.put(option::proxy_user, proxy.user);
            tree_.put(option::proxy_password, proxy.password);
        }
    } else {
        tree_.put(option::proxy, false);
    }
    // Written in both branches, whether or not a proxy is set.
    tree_.put(option::max_redirects, settings.maxRedirects);
}

} // namespace orvane::http
