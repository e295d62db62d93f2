#pragma once
// A recording stand-in for the desktop services, installed for one test.
#include "Base/Linux/DesktopServices.h"

#include <QStringList>

namespace framory::test {

class RecordingDesktop : public Base::Linux::DesktopServices {
public:
    struct Calls {
        QStringList revealed;
        QList<QUrl> opened;
    };

    // Installs a stand-in that writes into `calls`; the previous services
    // come back when the returned guard goes.
    class Installed {
    public:
        Installed() : previous_(setCurrent(std::make_unique<RecordingDesktop>(calls))) {}
        ~Installed() { setCurrent(std::move(previous_)); }
        Calls calls;

    private:
        std::unique_ptr<Base::Linux::DesktopServices> previous_;
    };

    explicit RecordingDesktop(Calls& calls) : calls_(calls) {}
    void reveal(const QString& filePath) override { calls_.revealed << filePath; }
    void openUrl(const QUrl& url) override { calls_.opened << url; }

private:
    Calls& calls_;
};

} // namespace framory::test
