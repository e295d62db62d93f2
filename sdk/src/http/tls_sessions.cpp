#include "http/tls_sessions.h"

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace orvane::http::detail::tls_sessions {

namespace {

// Servers remembered at most; the one kept longest ago goes first.
constexpr std::size_t kServers = 32;

using Session = std::shared_ptr<SSL_SESSION>;

struct Store {
    std::mutex mutex;
    std::deque<std::pair<std::string, Session>> sessions;   // oldest first

    auto find(const std::string& key)
    {
        auto entry = sessions.begin();
        while (entry != sessions.end() && entry->first != key)
            ++entry;
        return entry;
    }
};

Store& store()
{
    static Store kept;
    return kept;
}

std::string keyOf(const std::string& host, const std::string& service)
{
    return host + ":" + service;
}

} // namespace

void offer(SSL* ssl, const std::string& host, const std::string& service)
{
    Session session;
    {
        Store& kept = store();
        std::lock_guard<std::mutex> lock(kept.mutex);
        const auto entry = kept.find(keyOf(host, service));
        if (entry == kept.sessions.end())
            return;
        session = entry->second;
    }
    // A copy: a connection that ends with an alert marks its session as
    // not resumable, which must not reach the kept one. A session that
    // cannot be offered only costs the full handshake.
    const Session copy(SSL_SESSION_dup(session.get()), SSL_SESSION_free);
    if (copy)
        SSL_set_session(ssl, copy.get());
}

void keep(SSL* ssl, const std::string& host, const std::string& service)
{
    const Session live(SSL_get1_session(ssl), SSL_SESSION_free);
    if (!live || !SSL_SESSION_is_resumable(live.get()))
        return;
    Session session(SSL_SESSION_dup(live.get()), SSL_SESSION_free);
    if (!session)
        return;
    Store& kept = store();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const std::string key = keyOf(host, service);
    const auto entry = kept.find(key);
    if (entry != kept.sessions.end())
        kept.sessions.erase(entry);
    else if (kept.sessions.size() == kServers)
        kept.sessions.pop_front();
    kept.sessions.emplace_back(key, std::move(session));
}

void forget(const std::string& host, const std::string& service)
{
    Store& kept = store();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const auto entry = kept.find(keyOf(host, service));
    if (entry != kept.sessions.end())
        kept.sessions.erase(entry);
}

} // namespace orvane::http::detail::tls_sessions
