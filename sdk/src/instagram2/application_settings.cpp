// ApplicationSettings: the remote settings document.
#include "orvane/instagram2/application_settings.h"

#include "orvane/AsioHttpRequestPerform.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"
#include "orvane/http/http_utils.h"

#include <boost/make_shared.hpp>

#include <exception>

namespace orvane {

ApplicationSettings::ApplicationSettings(http::HttpApplicationContext& context) : context_(context) {}

// Built with content already in hand and marked loaded, so reloadAsync returns true at once
// without fetching.
ApplicationSettings::ApplicationSettings(http::HttpApplicationContext& context, const std::string& content)
    : context_(context), loaded_(true), content_(content)
{
}

// Replacing the addresses clears loaded_, so the next reloadAsync fetches again. The old content
// stays readable until a fetch succeeds.
void ApplicationSettings::setUrl(const std::vector<std::string>& addresses)
{
    boost::mutex::scoped_lock lock(lock_);
    addresses_ = addresses;
    loaded_ = false;
}

// Leaves loaded_ and content_ as they are. Only later reloads notice the empty list, and they
// return false.
void ApplicationSettings::resetUrl()
{
    boost::mutex::scoped_lock lock(lock_);
    addresses_.clear();
}

// Tries the addresses from index `depth` onward and stops at the first download that reports no
// error. loaded_ is cleared before each try, so it stays false after a failed round. An exception
// ends the whole search with false; it does not move on to the next address.
bool ApplicationSettings::reload(unsigned depth)
{
    // One address per round, the lock released between them.
    for (;; ++depth) {
        try {
            boost::mutex::scoped_lock lock(lock_);
            if (depth >= addresses_.size())
                return false;
            loaded_ = false;
            auto settings = boost::make_shared<http::HttpConnectionSettings>(*context_.connectionSettings());
            settings->openTimeout = kOpenTimeoutMs;
            http::HttpDownloaderHelper downloader(settings, context_.commonHeaders(), {});
            downloader.DownloadPage(addresses_[depth], false);
            if (!downloader.GetLastError()) {
                content_ = downloader.content();
                loaded_ = true;
                return true;
            }
        } catch (const std::exception&) {
            return false;
        }
    }
}

// Starts from the first address.
bool ApplicationSettings::reloadAsync(const std::shared_ptr<AsioContext>& asio, boost::asio::yield_context yield)
{
    return reloadAsync(0, asio, yield);
}

bool ApplicationSettings::reloadAsync(unsigned depth, const std::shared_ptr<AsioContext>& asio,
                                      boost::asio::yield_context yield)
{
    // Unlike reload, this returns true at once when content is already loaded. The lock covers
    // only the reads and writes of state, not the request. If setUrl changes the addresses during
    // a request, the next round indexes the new list.
    try {
        for (;; ++depth) {
            std::string address;
            {
                boost::mutex::scoped_lock lock(lock_);
                if (loaded_)
                    return true;
                if (depth >= addresses_.size())
                    return false;
                loaded_ = false;
                address = addresses_[depth];
            }
            // The copy has settings of its own: the context keeps its time-out.
            http::HttpApplicationContext copy(context_);
            copy.connectionSettings()->openTimeout = kOpenTimeoutMs;
            const auto performer = AsioHttpRequestPerform::create(asio, copy, false);
            // A missing performer ends the search with false, and later addresses are not tried.
            if (!performer)
                return false;
            const http::HttpSimpleResponse response =
                performer->performAsync(address, http::HttpCookies(), context_.commonHeaders(), yield);
            if (http::IsOk(response)) {
                boost::mutex::scoped_lock lock(lock_);
                content_ = response.content;
                loaded_ = true;
                return true;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
}

bool ApplicationSettings::loaded() const
{
    boost::mutex::scoped_lock lock(lock_);
    return loaded_;
}

std::string ApplicationSettings::content() const
{
    boost::mutex::scoped_lock lock(lock_);
    return content_;
}

} // namespace orvane
