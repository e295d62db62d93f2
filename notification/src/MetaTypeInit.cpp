// Notification::MetaTypeInit: registration of "orvane.notification".
#include "Notification/MetaTypeInit.h"

#include "Notification/Center.h"
#include "Notification/Notification.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace Notification {
namespace {

// The module URI under which every QML type below is registered, all at version 1.0.
constexpr char kUri[] = "orvane.notification";

// The process-wide centre, shared by all engines; none of them may delete it.
QObject* centerProvider(QQmlEngine*, QJSEngine*)
{
    QObject* center = Center::instance();
    // QML takes ownership of an object returned from a singleton provider unless it is marked
    // otherwise, so the shared centre is marked as C++-owned before it is returned.
    QQmlEngine::setObjectOwnership(center, QQmlEngine::CppOwnership);
    return center;
}

void registerModule()
{
    // The types are registered under these spelled names so that QVariant and queued signal
    // arguments can resolve the enum and pointer types by the names used in signatures.
    qRegisterMetaType<NotificationType::Type>("Notification::Type");
    qRegisterMetaType<Action*>("Notification::Action *");
    qRegisterMetaType<Notification*>("Notification::Notification *");
    qRegisterMetaType<Center*>("Notification::Center *");
    qRegisterMetaType<NotificationsFilter*>("NotificationsFilter *");
    // Both filters are known to QML as types, for properties and their members, but creating one
    // from QML fails with the given message.
    qmlRegisterUncreatableType<NotificationsFilter>(kUri, 1, 0, "NotificationsFilter",
                                                    QStringLiteral("Cant'create Filter!"));
    qRegisterMetaType<NewNotificationsFilter*>("NewNotificationsFilter *");
    qmlRegisterUncreatableType<NewNotificationsFilter>(kUri, 1, 0, "NewNotificationsFilter",
                                                       QStringLiteral("Cant'create Filter!"));
    // Exposes the enum of NotificationType's meta object to QML as NotificationType, with no
    // object type behind it.
    qmlRegisterUncreatableMetaObject(NotificationType::staticMetaObject, kUri, 1, 0, "NotificationType",
                                     QStringLiteral("Cant'create NotificationType enum!"));
    // Center becomes a QML singleton, and centerProvider supplies the object to each engine.
    qmlRegisterSingletonType<Center>(kUri, 1, 0, "Center", centerProvider);
}

} // namespace

// The registration work lives in registerModule, and the constructor only hands it to the
// Registrar base.
MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}

BASE_REGISTRATION_UNIT(MetaTypeInit)

} // namespace Notification

