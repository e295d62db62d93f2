#pragma once
// The view-model tests' surroundings: HOME, XDG folders and QSettings inside a
// temporary folder, the product's application name, and waiting on signals.
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace framory::test {

class ViewModelEnv : public testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray home = QByteArray::fromStdString(dir.path().string());
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("Framory"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(home + "/.config"));
        QSettings().clear();
    }

    // Runs the event loop until `done` holds or a generous deadline passes.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        return QTest::qWaitFor(done, timeoutMs);
    }

    std::string home() const { return dir.path().string(); }

    TempDir dir;
};

} // namespace framory::test
