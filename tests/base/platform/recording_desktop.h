#pragma once
// A recording stand-in for the desktop services, installed for one test.
#include "Base/Linux/DesktopServices.h"

#include "installed_backend.h"

#include <QStringList>

namespace framory::test {

class RecordingDesktop : public Base::Linux::DesktopServices {
public:
    struct Calls {
        QStringList revealed;
        QList<QUrl> opened;
    };

    // A stand-in writing into `calls`, in place for the guard's life.
    struct Installed {
        Calls calls;
        InstalledBackend<Base::Linux::DesktopServices> backend{std::make_unique<RecordingDesktop>(calls)};
    };

    explicit RecordingDesktop(Calls& calls) : calls_(calls) {}
    void reveal(const QString& filePath) override { calls_.revealed << filePath; }
    void openUrl(const QUrl& url) override { calls_.opened << url; }

private:
    Calls& calls_;
};

} // namespace framory::test
