#pragma once
// Shared by the service tests (feedback, stand-ins): settings of their own per test, a link
// provider with chosen addresses, and a recorder of the addresses that the
// services hand to the desktop (mail program, browser).
#include "Feedback/Links.h"
#include "support/qt/qstring_printer.h"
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

// A provider whose links are the given texts (others "").
struct TestLinks : Feedback::Links {
    QString mail;
    QString thanks;
    QString feedback;
    QString analytics;
    QString analyticsGoogle;
    QString recommendation;

    QString downloadXmlUrl() const override { return {}; }
    QString mailSupport() const override { return mail; }
    QString webUrl() const override { return {}; }
    QString webCopyrightUrl() const override { return {}; }
    QString webHelpUrl() const override { return {}; }
    QString webThanksUrl() const override { return thanks; }
    QString webFeedbackUrl() const override { return feedback; }
    QString webFacebookUrl() const override { return {}; }
    QString webMessagesUrl() const override { return {}; }
    QString webNewsUrl() const override { return {}; }
    QString webTwitterUrl() const override { return {}; }
    QString webYouTubeUrl() const override { return {}; }
    QString webRedditUrl() const override { return {}; }
    QString socialUrl() const override { return {}; }
    QString socialReferrerUrl() const override { return {}; }
    QString socialViaUrl() const override { return {}; }
    QString crashServerUrl() const override { return {}; }
    QString crashSettingsUrl() const override { return {}; }
    QString analyticsCollectorUrl() const override { return analytics; }
    QString analyticsGoogleCollectorUrl() const override { return analyticsGoogle; }
    QString recommendationServerUrl() const override { return recommendation; }
};

} // namespace framory::test
