// Notification::Center: the list of notifications, its two views, the
// desktop mirror, auto-close, usage events and the optional storage.
#include "Notification/Center.h"

#include "Base/ListChangedSignalArgs.h"
#include "Base/Log.h"
#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Feedback/Analytics.h"
#include "Feedback/Message.h"
#include "Feedback/WebLink.h"
#include "Gui/SystemNotificationCenter.h"
#include "Multimedia/AlertSound.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <exception>

namespace Notification {
namespace {

constexpr char kSystemNotificationsKey[] = "Settings/systemNotificationsEnabled";
constexpr char kSoundKey[] = "Settings/notificationSoundEnabled";
constexpr char kIrrelevant[] = "irrelevant";
constexpr char kEventCategory[] = "Notification";
// Unpinned notifications close themselves after this many milliseconds.
constexpr int kAutoCloseMs = 10000;
// 604,800 seconds: a stored notification older than this is dropped by clearOutdatedNotifications.
constexpr qint64 kOutdatedSeconds = 7 * 24 * 60 * 60;

// Every usage event goes under the one category; value is sent only when one is given, as with the
// outdated count.
void sendEvent(const char* action, const QString& label, boost::optional<int> value = boost::none)
{
    Feedback::Analytics::addEvent(QLatin1String(kEventCategory), QLatin1String(action), label, value);
}

} // namespace

Center::Center()
    : list_(new Base::NotifyList(this)),
      model_(new Base::NotifyListModel(list_, {}, this)),
      userNotifications_(new NotificationsFilter(this)),
      newNotifications_(new NewNotificationsFilter(this)),
      environment_{[] { return QDateTime::currentSecsSinceEpoch(); }, [](const QString& path) { Multimedia::playAlertSound(path); }}
{
    // Both proxies read the same model, so the popup stack and the full list always show the same
    // notifications.
    userNotifications_->setSourceModel(model_);
    // Sorting is turned on once here, so the proxy keeps ordering rows with its own lessThan as
    // rows arrive.
    userNotifications_->sort(0, Qt::AscendingOrder);
    newNotifications_->setSourceModel(model_);

    const QSettings settings;
    // With no stored choice, the mirror to the desktop starts on exactly when the desktop offers
    // the service.
    systemEnabled_ = settings.value(QLatin1String(kSystemNotificationsKey), isSystemNotificationAvailable()).toBool();
    soundEnabled_ = settings.value(QLatin1String(kSoundKey), false).toBool();

    // Any change to the list re-runs the popup filter, so rows added or removed there appear or
    // vanish.
    connect(list_, &Base::NotifyList::listChanged, newNotifications_, &NewNotificationsFilter::invalidateFilter);
    connect(list_, &Base::NotifyList::listChanged, this, &Center::onNotificationListChanged);
}

// The views and the model go before the list they show; nothing is saved.
Center::~Center()
{
    // Signals from notifications that outlive this point no longer reach a centre that is being
    // torn down.
    for (int i = 0; i < list_->count(); ++i)
        disconnect(list_->at(i).data(), nullptr, this, nullptr);
    delete newNotifications_;
    delete userNotifications_;
    delete model_;
}

void Center::setEnvironment(Environment environment)
{
    environment_ = std::move(environment);
}

void Center::setUnseenNotificationsCount(int count)
{
    // Equal counts emit nothing, so bindings are not re-evaluated for nothing.
    if (unseen_ == count)
        return;
    unseen_ = count;
    emit unseenNotificationsCountChanged();
}

void Center::setNotificationSoundEnabled(bool enabled)
{
    if (enabled == soundEnabled_)
        return;
    soundEnabled_ = enabled;
    emit notificationSoundEnabledChanged();
    // The value is written to the settings only on a real change.
    QSettings().setValue(QLatin1String(kSoundKey), enabled);
}

bool Center::isSystemNotificationAvailable()
{
    return Gui::SystemNotificationCenter::isAvailable();
}

void Center::setSystemNotificationsEnabled(bool enabled)
{
    // While the desktop has no service the switch stays as it is and nothing is saved.
    if (enabled == systemEnabled_ || !isSystemNotificationAvailable())
        return;
    systemEnabled_ = enabled;
    emit systemNotificationsEnabledChanged();
    QSettings().setValue(QLatin1String(kSystemNotificationsKey), enabled);
}

void Center::pushNotification(const QSharedPointer<Notification>& notification, const QString& id,
                              QPointer<QObject> context)
{
    if (!notification)
        return;
    // The desktop shows it only while none of our windows is in front.
    const bool toSystem = !QGuiApplication::focusWindow() && systemEnabled_;
    // The desktop copy is sent before the notification is listed.
    if (toSystem)
        Gui::SystemNotificationCenter::deliver(notification->systemNotification());

    // Example: title "Update", pinned, sound on, id "m1" gives the label "Update|pinned|sound|m1".
    QStringList label{notification->title()};
    if (notification->isPinned())
        label << QStringLiteral("pinned");
    if (soundEnabled_)
        label << QStringLiteral("sound");
    if (toSystem)
        label << QStringLiteral("system");
    if (!id.isEmpty())
        label << id;

    // Prepending puts the newest first. listChanged then wires the notification's signals, so it
    // must be listed before it can close.
    list_->prepend(notification);
    // Saving gives the notification its databaseId, which removal and setStorage use later.
    saveNotificationToDB(*notification);

    if (!notification->isPinned()) {
        // Weak: the timer neither keeps the notification alive nor closes it
        // a second time once it announced its closing.
        const QWeakPointer<Notification> weak = notification;
        // Having this as the context object means the timer is dropped if the centre goes first.
        QTimer::singleShot(kAutoCloseMs, Qt::CoarseTimer, this, [weak] {
            const QSharedPointer<Notification> alive = weak.toStrongRef();
            if (alive && !alive->hasAnnouncedClosing())
                emit alive->aboutToClose(QStringLiteral("TimerEnd"));
        });
    }
    // A repeated id replaces the earlier entry, so only the newest notification with that id can
    // be closed by id.
    if (!id.isEmpty())
        ids_.insert(id, notification);
    if (soundEnabled_)
        environment_.playSound(audioFilePath_);
    // Destroying the context calls forceClose on the notification.
    if (context)
        connect(context.data(), &QObject::destroyed, notification.data(), &Notification::forceClose);

    // Every push counts as unseen; only the user's own dismissals lower the count.
    ++unseen_;
    emit unseenNotificationsCountChanged();
    sendEvent("Show", label.join(QLatin1Char('|')));
}

void Center::pushNotification(Params&& params, const QString& id, QPointer<QObject> context)
{
    pushNotification(QSharedPointer<Notification>::create(std::move(params)), id, std::move(context));
}

void Center::showMessage(const Feedback::Message& message)
{
    // An id stays in ids_ until its notification announces closing, so a message already showing
    // is not pushed a second time.
    if (ids_.contains(message.id))
        return;
    Params params;
    params.type = NotificationType::Web;
    params.title = message.title;
    // The delegate shows the description as rich text: remote markup could
    // load remote pictures, so the message shows as the text it is.
    params.description = message.content.toHtmlEscaped();
    params.pin = true;
    params.timestamp = environment_.now();
    // A button only for a web page: the address comes from a remote document.
    if (!message.actions.isEmpty() &&
        Feedback::WebLink::isWebAddress(QUrl(message.actions.first().url, QUrl::TolerantMode))) {
        const Feedback::MessageAction& first = message.actions.first();
        // Pressing the button always closes the notification.
        params.firstAction = std::make_unique<Action>(first.title, [] { return true; });
        // Without this the button's action would be left in whatever enabled state it started
        // with.
        params.firstAction->action()->setEnabled(true);
        params.firstAction->action()->handler = [url = first.url] {
            Feedback::WebLink::openDecorated(url, Feedback::UrlParams::LocaleOption);
        };
    }
    sendEvent("MessageShow", message.title + QLatin1Char('|') + message.id);
    pushNotification(QSharedPointer<Notification>::create(std::move(params)), message.id);
}

bool Center::contains(const QString& id) const
{
    // ids_ entries are removed when their notification announces closing, so a closed notification
    // reads false even if it is still listed.
    return ids_.contains(id);
}

void Center::closeNotification(const QString& id)
{
    // Looked up without inserting: an unknown id leaves no entry behind.
    if (const QSharedPointer<Notification> notification = ids_.value(id).toStrongRef())
        notification->forceClose();
}

void Center::clearNotifications(bool clearDbEntries)
{
    // The list is cleared in both cases; the storage is cleared only when asked and when one is
    // installed.
    list_->clear();
    if (clearDbEntries && storage_)
        storage_->clear();
}

void Center::setStorage(boost::shared_ptr<Storage> storage)
{
    storage_ = std::move(storage);
    // Notifications pushed before the storage existed get saved now, so they come back with the
    // reload below.
    for (int i = 0; i < list_->count(); ++i) {
        auto* notification = static_cast<Notification*>(list_->at(i).data());
        if (notification->databaseId().isEmpty())
            saveNotificationToDB(*notification);
    }
    // The list is rebuilt only from storage. With a null storage nothing is saved or loaded, so
    // the list ends up empty.
    list_->clear();
    retrieveSavedNotifications();
    clearOutdatedNotifications();
}

void Center::clearNotificationsStorage()
{
    if (storage_)
        storage_->clear();
}

Notification* Center::listedSender() const
{
    // Only a signal from a notification still in the list is acted on. A direct call, or one from
    // a removed notification, gives null.
    QObject* from = sender();
    return list_->indexOf(from) >= 0 ? qobject_cast<Notification*>(from) : nullptr;
}

QString Center::idOf(const Notification* notification) const
{
    // A linear scan. An entry whose notification is gone gives a null pointer and never matches.
    for (auto it = ids_.cbegin(); it != ids_.cend(); ++it) {
        if (it.value().toStrongRef().data() == notification)
            return it.key();
    }
    return QString();
}

void Center::notificationAboutToClose(const QString& reason)
{
    Notification* notification = listedSender();
    if (!notification)
        return;
    const QString id = idOf(notification);
    if (!id.isEmpty())
        ids_.remove(id);
    // Only the user's own dismissal counts as seen.
    if (reason == QLatin1String("CloseClicked") || reason == QLatin1String("ActionTriggered")) {
        // The count never drops below zero. At 0 it stays 0, yet the change signal is still
        // emitted.
        unseen_ = std::max(unseen_ - 1, 0);
        emit unseenNotificationsCountChanged();
    }
    sendEvent("Close", QStringList{notification->title(), reason, id}.join(QLatin1Char('|')));
}

void Center::notificationCloseTriggered()
{
    Notification* notification = listedSender();
    if (!notification)
        return;
    // Marked irrelevant, the notification stays in the full list; re-filtering drops it from the
    // popup stack at once.
    notification->setMetaInfo(QLatin1String(kIrrelevant));
    newNotifications_->invalidateFilter();
}

void Center::notificationActionTriggered(int actionIndex)
{
    Notification* notification = listedSender();
    if (!notification)
        return;
    sendEvent("Triggered", QStringList{notification->title(), QString::number(actionIndex), idOf(notification)}
                               .join(QLatin1Char('|')));
}

void Center::notificationRemoveRequested()
{
    // Unlike close, remove takes the notification out of the list and out of the storage.
    const int index = list_->indexOf(sender());
    if (index >= 0)
        removeNotification(index);
}

void Center::onNotificationListChanged(const Base::ListChangedSignalArgs& args)
{
    switch (args.action()) {
    case Base::ListChangedSignalArgs::Insert:
    case Base::ListChangedSignalArgs::Replace:
    case Base::ListChangedSignalArgs::Remove:
    case Base::ListChangedSignalArgs::Reset:
        break;
    // Any other change has no items to wire, so it is ignored.
    default:
        return;
    }
    // Old items are disconnected before new ones are connected, so a replaced notification's
    // signals no longer reach the centre.
    for (const QSharedPointer<QObject>& old : args.oldItems())
        disconnect(old.data(), nullptr, this, nullptr);
    for (const QSharedPointer<QObject>& item : args.items()) {
        auto* notification = qobject_cast<Notification*>(item.data());
        if (!notification)
            continue;
        connect(notification, &Notification::aboutToClose, this, &Center::notificationAboutToClose);
        connect(notification, &Notification::closeTriggered, this, &Center::notificationCloseTriggered);
        connect(notification, &Notification::actionTriggered, this, &Center::notificationActionTriggered);
        connect(notification, &Notification::removeRequested, this, &Center::notificationRemoveRequested);
    }
}

void Center::removeNotification(int index)
{
    // The storage entry goes before the list entry, while the notification is still reachable
    // through the list.
    if (const auto* notification = qobject_cast<const Notification*>(list_->at(index).data()))
        removeDbNotification(notification->databaseId());
    list_->remove(index);
}

void Center::clearOutdatedNotifications()
{
    const qint64 now = environment_.now();
    int removed = 0;
    // Walking backwards means a removal never shifts an index still to be visited. Example: now
    // 1,000,000 and timestamp 395,000 differ by 605,000, which exceeds 604,800, so that one is
    // removed.
    for (int i = list_->count() - 1; i >= 0; --i) {
        const auto* notification = qobject_cast<const Notification*>(list_->at(i).data());
        if (notification && now - notification->timestamp() > kOutdatedSeconds) {
            removeNotification(i);
            ++removed;
        }
    }
    // The event is sent even when nothing was removed, with a count of 0.
    sendEvent("Clear Outdated", QStringLiteral("Count"), removed);
}

void Center::saveNotificationToDB(Notification& notification)
{
    if (!storage_)
        return;
    StorageRecord record;
    record.title = notification.title().toStdString();
    record.description = notification.description().toStdString();
    record.type = notification.type();
    // The stored time is the moment of saving, not the notification's own timestamp.
    record.time = environment_.now();
    notification.setDatabaseId(QString::fromStdString(boost::uuids::to_string(storage_->save(record))));
}

void Center::retrieveSavedNotifications()
{
    if (!storage_)
        return;
    for (const StorageRecord& record : storage_->load()) {
        Params params;
        params.type = static_cast<NotificationType::Type>(record.type);
        params.title = QString::fromStdString(record.title);
        params.description = QString::fromStdString(record.description);
        params.timestamp = record.time;
        // Loaded notifications are marked irrelevant, so they show only in the full list. They are
        // unpinned but get no auto-close timer and do not change the unseen count.
        params.metaInfo = QLatin1String(kIrrelevant);
        if (record.id)
            params.databaseId = QString::fromStdString(boost::uuids::to_string(*record.id));
        // Appending keeps the storage's order after anything already listed.
        list_->append(QSharedPointer<Notification>::create(std::move(params)));
    }
}

void Center::removeDbNotification(const QString& id)
{
    if (id.isEmpty() || !storage_)
        return;
    try {
        // Boost's string_generator throws on text that is not a UUID. The error is logged and the
        // notification is kept in storage.
        storage_->remove(boost::uuids::string_generator()(id.toStdString()));
    } catch (const std::exception&) {
        Base::Log::error(QStringLiteral("Notification::Center"), QStringLiteral("Error during lexical cast"));
    }
}

} // namespace Notification
