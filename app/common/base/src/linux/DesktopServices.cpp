// Base::Linux::DesktopServices: the process's desktop services and the
// freedesktop.org implementation (file manager over D-Bus, default handlers).
#include "Base/Linux/DesktopServices.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace Base::Linux {
namespace {

constexpr char fileManagerService[] = "org.freedesktop.FileManager1";

bool hasService(const QDBusConnection& bus, const QString& name)
{
    // A disconnected bus, or one without a daemon interface, counts as having no service.
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface* daemon = bus.interface();
    // A service counts when it is running or when the bus can start it on demand; both checks wait
    // for the bus daemon's reply.
    return daemon->isServiceRegistered(name).value() || daemon->activatableServiceNames().value().contains(name);
}

} // namespace

std::unique_ptr<DesktopServices> DesktopServices::makeDefault()
{
    return std::make_unique<FreedesktopServices>();
}

FreedesktopServices::FreedesktopServices(const QDBusConnection& bus) : bus_(bus) {}

void FreedesktopServices::reveal(const QString& filePath)
{
    // With a file manager on the bus, the file is shown selected; without one, its folder is
    // opened instead.
    if (hasService(bus_, QLatin1String(fileManagerService))) {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(fileManagerService),
                                                           QStringLiteral("/org/freedesktop/FileManager1"),
                                                           QLatin1String(fileManagerService),
                                                           QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and a startup id; the empty string passes no id.
        call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
        // The file manager may take a while to start: never wait for it here.
        bus_.asyncCall(call);
        return;
    }
    // absolutePath is the folder that holds the file, so "/tmp/a/b.txt" opens "/tmp/a".
    openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

void FreedesktopServices::openUrl(const QUrl& url)
{
    // Opening is left to Qt's default handler for the URL's scheme.
    QDesktopServices::openUrl(url);
}

} // namespace Base::Linux
