// Gui::Linux::DesktopNotifications
#include "linux/DesktopNotifications.h"

#include "GuiChannel.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Gui::Linux {
namespace {

// In the freedesktop notification interface the service name also serves as the interface name, as
// post() uses it.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
// The sound theme's name for an arriving message.
const QString messageSound = QStringLiteral("message-new-instant");
// The server's default expiry.
constexpr int defaultExpiry = -1;

// The "image-data" hint: (iiibiiay) width, height, row stride, alpha, bits
// per sample, channels, pixels.
struct ImageData {
    // The image must already be in RGBA8888, because the serialiser below writes fixed values for
    // alpha, bits per sample and channel count.
    QImage image;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ImageData& data)
{
    const QImage& image = data.image;
    argument.beginStructure();
    // The stride is bytesPerLine and the whole buffer is sent, padding included; a 64×64 image
    // gives a stride of 256 and 16384 bytes.
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
    argument.endStructure();
    return argument;
}

// Only sent; QtDBus needs both directions to register the type.
const QDBusArgument& operator>>(const QDBusArgument& argument, ImageData&)
{
    // This extracts nothing.
    return argument;
}

} // namespace
} // namespace Gui::Linux

// The metatype declaration is what makes QVariant::fromValue and qDBusRegisterMetaType accept
// ImageData.
Q_DECLARE_METATYPE(Gui::Linux::ImageData)

namespace Gui::Linux {

bool DesktopNotifications::isAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The && short-circuits, so interface() is queried only on a connected bus; the service check
    // is a synchronous round trip, and an error reply reads as false.
    return bus.isConnected() && bus.interface()->isServiceRegistered(service).value();
}

QString DesktopNotifications::body(const SystemNotification& notification)
{
    QStringList lines;
    // The subtitle comes before the informative text, and empty ones are skipped, so two empty
    // strings give an empty body.
    for (const QString& text : {notification.subtitle, notification.informativeText})
        if (!text.isEmpty())
            lines.append(text);
    return lines.join(QLatin1Char('\n'));
}

QImage DesktopNotifications::centredSquare(const QImage& image)
{
    // The image is cropped to a centred square; for example, 300×200 gives side 200 at offset (50,
    // 0).
    const int side = std::min(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

QVariantMap DesktopNotifications::hints(const SystemNotification& notification)
{
    QVariantMap hints;
    if (!notification.image.isNull()) {
        // A function-local static registers the type only once, on the first notification that
        // carries an image.
        static const int registered = qDBusRegisterMetaType<ImageData>();
        Q_UNUSED(registered)
        const QImage square = centredSquare(notification.image.toImage()).convertToFormat(QImage::Format_RGBA8888);
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData{square}));
    }
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), messageSound);
    return hints;
}

void DesktopNotifications::deliver(const SystemNotification& notification)
{
    if (notification.delay > 0) {
        // The delay is in seconds, capped at 1e6 and rounded to milliseconds, so the result fits
        // an int; 2.5 gives 2500 ms, and a delay of zero or less posts at once.
        const int delayMs = int(std::lround(std::min(notification.delay, 1e6) * 1000));
        // The lambda holds its own copy of the notification, and the application object as context
        // drops the timer if the application goes away first.
        QTimer::singleShot(delayMs, QCoreApplication::instance(), [notification] { post(notification); });
        return;
    }
    post(notification);
}

void DesktopNotifications::post(const SystemNotification& notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // These are the Notify arguments in order: app name, replaces-id 0 for a new notification, no
    // icon, summary, body, no actions, hints, and expiry.
    call << QCoreApplication::applicationName() << uint(0) << QString() << notification.title << body(notification)
         << QStringList() << hints(notification) << defaultExpiry;
    // The call is asynchronous, and the watcher is parented to the application so it is freed with
    // it if no reply ever arrives.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        // The reply carries the notification id, but only the error case is used, and it is logged
        // as a warning.
        if (reply.isError())
            guiLog("SystemNotificationCenter")
                .write(orvane::severity::warning, "notification not posted: ", reply.error().name().toStdString(),
                       " ", reply.error().message().toStdString());
        // deleteLater is used because the watcher is still inside its own finished signal.
        finished->deleteLater();
    });
}

} // namespace Gui::Linux
