/*
 * Keeps the photo stacks, one per account name, over one shared photo store. On construction the
 * store loads its folder. Each stored subscription becomes a stack prepended to the list; when the
 * folder finishes, every stack loads its stored photos and the library turns Done. Adding a name
 * either refreshes the stack with that title or starts a new current stack. addSelected asks the
 * owner to take the current stack's selection. Destruction cancels every job, waits against one
 * shared deadline, then shuts the store down.
 */
#include "ViewModel/PhotoLibrary.h"

#include "ViewModel/Photo.h"

#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/Log.h"
#include "Base/Qml/ImageProvider.h"
#include "Zelvo/LinksConfiguration.h"

#include "orvane/instagram2/subscription.h"

#include <QStandardPaths>
#include <QUrl>

namespace ViewModel {

namespace {

using Context = PhotoStore::Context;

constexpr char kWebHostKey[] = "PhotoService/webHost";
constexpr char kDomainKey[] = "PhotoService/domain";
constexpr char kProxyKey[] = "PhotoService/proxy";
// At most two parse processes run at once in the store.
constexpr int kParseProcesses = 2;

boost::shared_ptr<PhotoStore> createStore(const boost::shared_ptr<orvane::Log>& log)
{
    Context::Settings settings;
    settings.simultaneousProcessCount = kParseProcesses;
    settings.log = log;
    settings.connection = PhotoLibrary::connection(Zelvo::LinksConfiguration::load());
    const QString folder = Base::FileSystem::location(QStandardPaths::AppLocalDataLocation, true, true);
    try {
        // If the context cannot be created, the error is logged and an unavailable store is used,
        // so the library is still built.
        return PhotoStore::over(Context::create(folder.toStdWString(), false, settings));
    } catch (const std::exception& error) {
        Base::Log::error(QStringLiteral("PhotoLibrary"),
                         QStringLiteral("the photo library cannot be opened: ") + QString::fromUtf8(error.what()));
        return PhotoStore::unavailable();
    }
}

} // namespace

PhotoLibrary::PhotoLibrary(const boost::shared_ptr<orvane::Log>& log,
                           const QSharedPointer<Base::Qml::ImageProvider>& provider)
    : PhotoLibrary(createStore(log), provider)
{
}

PhotoLibrary::PhotoLibrary(const boost::shared_ptr<PhotoStore>& store,
                           const QSharedPointer<Base::Qml::ImageProvider>& provider)
    : store_(store), provider_(provider)
{
    // Both callbacks run on this object's thread. They are set before load, which is the call that
    // can fire them.
    Context::LoadFolderCallback callbacks;
    callbacks.subscriptionLoaded
        = Base::Dispatch::executableInContextThread(this, Base::Dispatch::bind(&PhotoLibrary::stackLoaded, this));
    callbacks.loadFinished
        = Base::Dispatch::executableInContextThread(this, Base::Dispatch::bind(&PhotoLibrary::folderLoaded, this));
    store_->load(callbacks);
}

PhotoLibrary::~PhotoLibrary()
{
    // Every job is told first, so they wind down together.
    for (const auto& stack : stacks_)
        stack->cancelJob();
    // One deadline covers all stacks, so kQuitWait bounds the whole wait, not each stack. The
    // first stack that overruns ends the waiting for the rest.
    const auto deadline = std::chrono::steady_clock::now() + kQuitWait;
    for (const auto& stack : stacks_) {
        if (!stack->waitForJob(deadline)) {
            Base::Log::warning(QStringLiteral("PhotoLibrary"), QStringLiteral("a photo library job outlived the quit"));
            break;
        }
    }
    // The store is shut down only after the jobs were cancelled and waited for.
    store_->shutdown();
    current_.reset();
    stacks_.clear();
}

Context::Connection PhotoLibrary::connection(const Zelvo::LinksConfiguration& links)
{
    Context::Connection connection;
    const QString webHost = links.value(kWebHostKey);
    const QString domain = links.value(kDomainKey);
    // Hosts are set only when both values exist; the image host is "i." plus the domain, e.g.
    // "example.com" gives "i.example.com".
    if (!webHost.isEmpty() && !domain.isEmpty())
        connection.hosts = orvane::instagram::ServiceHosts{
            webHost.toStdString(), domain.toStdString(), ("i." + domain).toStdString()};
    QString proxy = links.value(kProxyKey);
    if (!proxy.isEmpty()) {
        if (!proxy.contains(QLatin1String("://")))
            proxy.prepend(QLatin1String("http://"));
        const QUrl url(proxy, QUrl::StrictMode);
        // Only http with a host and an explicit port is used. A missing port reads as -1, so
        // "proxy.local" is ignored with a warning.
        if (url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty() && url.port() > 0) {
            orvane::http::HttpProxySettings settings;
            settings.type = orvane::http::ProxyType::HTTP;
            settings.address = url.host().toStdString();
            settings.port = std::to_string(url.port());
            connection.proxy = settings;
        } else {
            Base::Log::warning(QStringLiteral("PhotoLibrary"), QStringLiteral("ignored malformed photo service proxy"));
        }
    }
    return connection;
}

QQuickImageProvider* PhotoLibrary::photoProvider() const
{
    return provider_.data();
}

QSharedPointer<PhotoStack> PhotoLibrary::find(const QString& name) const
{
    // From the oldest: of two stacks with one title the older one wins.
    for (auto stack = stacks_.crbegin(); stack != stacks_.crend(); ++stack) {
        // The name must already be lowercase, as addInstagram passes it.
        if ((*stack)->title().toLower() == name)
            return *stack;
    }
    return {};
}

void PhotoLibrary::addInstagram(const QString& username)
{
    if (username.isEmpty())
        return;
    // Lowercased with every '@' removed, e.g. "@User" becomes "user".
    const QString name = username.toLower().remove(QLatin1Char('@'));
    if (auto found = find(name)) {
        current_ = found;
        // An existing stack refreshes only if it is Done or Errored; otherwise update does
        // nothing.
        current_->update();
    } else {
        // A new name while the current stack's source is still unknown: that
        // stack is given up for the new one.
        if (current_)
            current_->stop();
        // The new stack starts its import in its constructor. It goes to the front, so the list
        // runs newest first.
        current_ = QSharedPointer<PhotoStack>::create(name, store_, provider_);
        stacks_.prepend(current_);
    }
    emit photoStackChanged();
}

void PhotoLibrary::addSelected()
{
    emit addSelectionRequested();
}

void PhotoLibrary::reset()
{
    if (current_) {
        // The current stack's selection is cleared and its job stopped before it stops being
        // current; the stack itself stays in the list.
        current_->photosSelection()->unselectAll();
        current_->stop();
        current_.reset();
    }
    emit photoStackChanged();
}

void PhotoLibrary::stackLoaded(const PhotoStack::Handle& handle)
{
    // Handles without a subscription are skipped.
    if (!handle || !handle->subsription())
        return;
    stacks_.prepend(QSharedPointer<PhotoStack>::create(handle, store_, provider_));
}

void PhotoLibrary::folderLoaded(Context::ErrorCode /*code*/)
{
    // A failed load is not the user's business here: what was delivered shows.
    for (const auto& stack : stacks_)
        stack->load();
    // The library turns Done even when the folder load failed.
    state_ = DoneState;
    emit stateChanged();
}

} // namespace ViewModel
