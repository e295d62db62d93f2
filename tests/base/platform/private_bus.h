#pragma once
// A private D-Bus daemon for one test program, with the fake desktop
// services of fake_services.py on it (file manager, login manager). Started
// once, stopped by its pid when the program ends.
#include <QDBusConnection>
#include <QString>

namespace framory::test {

class PrivateBus {
public:
    // The running bus; fails the calling test when it cannot be started.
    static PrivateBus& instance();

    QString address() const { return address_; }
    // A connection of this process to the bus (one per name).
    QDBusConnection connect(const QString& name) const;
    // What the fake services recorded, one line per call, in order.
    QStringList recorded() const;
    // Waits until the record has at least `lines` lines.
    bool waitForRecord(int lines) const;

    ~PrivateBus();

private:
    PrivateBus();
    qint64 daemonPid_ = 0;
    qint64 servicePid_ = 0;
    QString address_;
    QString recordFile_;
    QString folder_;
};

} // namespace framory::test
