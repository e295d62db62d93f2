#pragma once
// The process-wide notification centre for one test: emptied, counter at 0,
// sound off, a fixed clock and a recording sound player; the usage events it
// sends are kept.
#include "Notification/Center.h"
#include "Notification/Notification.h"

#include "Feedback/Analytics.h"
#include "support/qt/service_fixture.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <vector>

namespace framory::test {

class CenterTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Base::SafeSingletonWithArgs<Feedback::Analytics>::initialize(
            QSharedPointer<orvane::http::HttpRequestsPool>(), QString(), QStringLiteral("c"), QStringLiteral("n"),
            QStringLiteral("v"), Feedback::Analytics::OrvaneBackend);
        center().setEnvironment({[this] { return now; }, [this](const QString& path) { sounds << path; }});
        center().setStorage(nullptr);
        center().clearNotifications();
        center().setUnseenNotificationsCount(0);
        center().setNotificationSoundEnabled(false);
        Feedback::Analytics::setObserver([this](const Feedback::Analytics::Event& e) { events.push_back(e); });
    }
    void TearDown() override
    {
        // The next test's fixture brings its own clock and player.
        center().setEnvironment({[] { return qint64(0); }, [](const QString&) {}});
        center().clearNotifications();
        Feedback::Analytics::setObserver({});
        destroy<Feedback::Analytics>();
    }

    static Notification::Center& center() { return *Notification::Center::instance(); }

    static QSharedPointer<Notification::Notification> make(const QString& title, bool pin = false,
                                                           qint64 timestamp = 1700000000)
    {
        Notification::Params params;
        params.title = title;
        params.description = title + QStringLiteral(" text");
        params.pin = pin;
        params.timestamp = timestamp;
        return QSharedPointer<Notification::Notification>::create(std::move(params));
    }

    // "action|label" of each event sent so far.
    QStringList sent() const
    {
        QStringList out;
        for (const auto& e : events)
            out << e.action + QLatin1Char('|') + e.label;
        return out;
    }

    // Titles of a view's rows, top first.
    static QStringList titles(const QAbstractItemModel* model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->data(model->index(row, 0), Qt::UserRole + 1).value<QObject*>()->property("title").toString();
        return out;
    }

    qint64 now = 1700000000;
    QStringList sounds;
    std::vector<Feedback::Analytics::Event> events;
};

} // namespace framory::test
