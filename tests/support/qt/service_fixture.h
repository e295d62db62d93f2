#pragma once
// Shared by the service tests (feedback): settings of their own per test, a link
// provider with chosen addresses, and a recorder of the addresses that the
// services hand to the desktop (mail program, browser).
#include "support/qt/qt_print.h"
#include "support/qt/test_links.h"
#include "support/qt/url_recorder.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QUrl>

#include <boost/optional/optional_io.hpp>   // event values in failure messages
#include <gtest/gtest.h>

namespace framory::test {

// The affiliate id every test's settings hold: Feedback::Affiliate reads it
// once per process.
constexpr char kAffiliate[] = "partner7";

class ServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = QString::fromStdString(dir_.path().string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
        QCoreApplication::setOrganizationName(QStringLiteral("Framory Test"));
        QCoreApplication::setApplicationName(QStringLiteral("services"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1.1055"));
        QSettings().setValue(QStringLiteral("Analytics/affiliateId"), QString::fromLatin1(kAffiliate));
    }

    // Deletes a service made through Base::SafeSingletonWithArgs, so the next
    // test can make it anew.
    template <class Service>
    static void destroy()
    {
        delete static_cast<QObject*>(Service::instance());
    }

private:
    TempDir dir_;
};

} // namespace framory::test
