// Gui::SystemNotificationCenter on a private session bus (the test area runs
// under dbus-run-session) against a fake freedesktop notification service.
#include "Gui/SystemNotificationCenter.h"
#include "support/qt/qt_print.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Gui::SystemNotification;
using Gui::SystemNotificationCenter;

// Each test gets its own temporary folder and fake service process, and the service appends one
// JSON line per received call to the record file.
class GuiSystemNotifications : public testing::Test {
protected:
    void SetUp() override
    {
        // Never touch the desktop's own notification service.
        if (qEnvironmentVariableIsEmpty("FRAMORY_PRIVATE_BUS"))
            GTEST_SKIP() << "needs the private session bus of the test area (dbus-run-session)";
        // "gui" is the application name each recorded call must carry as app_name.
        QCoreApplication::setApplicationName(QStringLiteral("gui"));
    }

    void TearDown() override
    {
        // Stopping the service ends its ownership of the bus name, so the next test starts with no
        // service.
        if (service_.state() != QProcess::NotRunning) {
            service_.terminate();
            service_.waitForFinished(20000);
        }
    }

    // The script is given the record path and must write "ready" to it within 20 s. Otherwise its
    // stderr is printed.
    void startService()
    {
        service_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(FRAMORY_TEST_SOURCE_DIR "/fake_notifications.py"), recordPath()});
        // Because this ASSERT sits in a helper, a failure returns from startService and not from
        // the test.
        ASSERT_TRUE(waitFor([this] { return readRecord().contains(QByteArray("ready")); }))
            << service_.readAllStandardError().toStdString();
    }

    QString recordPath() const { return folder_.filePath(QStringLiteral("record.jsonl")); }

    QByteArray readRecord() const
    {
        QFile file(recordPath());
        // A record file that does not exist yet reads as empty, so the waits keep polling.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The Notify calls recorded so far.
    QList<QJsonObject> calls() const
    {
        QList<QJsonObject> found;
        QList<QByteArray> lines = readRecord().split('\n');
        // The service may be half way through writing a large line: only whole lines count.
        lines.removeLast();
        for (const QByteArray& line : lines)
            if (line.startsWith('{'))
                found << QJsonDocument::fromJson(line).object();
        return found;
    }

    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        // Polling runs events in slices of up to 20 ms, which lets the center's bus traffic and
        // timers run, and gives up after 20 s.
        const QDeadlineTimer deadline(20000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    QTemporaryDir folder_;
    QProcess service_;
};

// 400 x 300, each column its own colour: red = x mod 256, green = x / 256.
QImage columnPicture()
{
    // The picture is 400 wide, so green is 0 for the first 256 columns and 1 after that, which
    // keeps every column distinct.
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int x = 0; x < picture.width(); ++x) {
        painter.setPen(QColor(x % 256, x / 256, 77));
        painter.drawLine(x, 0, x, picture.height() - 1);
    }
    return picture;
}

TEST_F(GuiSystemNotifications, AvailableOnlyWhileTheServiceOwnsItsName)
{
    // Before startService nothing owns the name, which relies on TearDown having stopped any
    // earlier service.
    EXPECT_FALSE(SystemNotificationCenter::isAvailable());
    startService();
    EXPECT_TRUE(SystemNotificationCenter::isAvailable());
    EXPECT_TRUE(SystemNotificationCenter::isAuthorized());
    EXPECT_TRUE(SystemNotificationCenter::isSoundSupported());
    EXPECT_TRUE(SystemNotificationCenter::isDelaySupported());
}

TEST_F(GuiSystemNotifications, NotifySendsTextsTheCentredSquareAndTheSound)
{
    startService();
    SystemNotification notification;
    notification.identifier = QStringLiteral("render-done");
    notification.title = QStringLiteral("Slideshow ready");
    notification.subtitle = QStringLiteral("Holiday.mp4");
    notification.informativeText = QStringLiteral("3 min 20 s, 1080p");
    notification.image = QPixmap::fromImage(columnPicture());
    notification.sound = true;
    notification.repeat = 30;
    SystemNotificationCenter::deliver(notification);

    ASSERT_TRUE(waitFor([this] { return calls().size() == 1; }));
    const QJsonObject call = calls().first();
    EXPECT_EQ(call["app_name"].toString(), "gui");
    EXPECT_EQ(call["replaces_id"].toInt(), 0);
    EXPECT_EQ(call["summary"].toString(), "Slideshow ready");
    // The subtitle and the informative text are joined with a newline.
    EXPECT_EQ(call["body"].toString(), "Holiday.mp4\n3 min 20 s, 1080p");
    EXPECT_EQ(call["expire_timeout"].toInt(), -1);
    EXPECT_TRUE(call["actions"].toArray().isEmpty());
    EXPECT_EQ(call["hints"].toObject()["sound-name"].toString(), "message-new-instant");

    // The 400 x 300 picture arrives as a 300 x 300 square, cut from the centre at an offset of
    // (400 - 300) / 2 = 50.
    const QJsonObject image = call["image"].toObject();
    ASSERT_EQ(image["width"].toInt(), 300);
    ASSERT_EQ(image["height"].toInt(), 300);
    EXPECT_EQ(image["channels"].toInt(), 4);
    EXPECT_EQ(image["bits_per_sample"].toInt(), 8);
    EXPECT_TRUE(image["has_alpha"].toBool());
    const QByteArray pixels = QByteArray::fromBase64(image["data"].toString().toLatin1());
    const int stride = image["rowstride"].toInt();
    // rowstride may exceed 300 * 4 bytes, so the data must hold at least stride * 300 bytes.
    ASSERT_GE(pixels.size(), stride * 300);
    // The QImage reads the decoded bytes directly, as 8-bit RGBA with the received stride.
    const QImage received(reinterpret_cast<const uchar*>(pixels.constData()), 300, 300, stride,
                          QImage::Format_RGBA8888);
    // Column 50 gives red 50, green 0 and blue 77.
    EXPECT_EQ(received.pixelColor(0, 0), QColor(50, 0, 77)) << "the left edge is column 50";
    // The comparison in RGB32 checks that every pixel matches columns 50 to 349.
    EXPECT_EQ(received.convertToFormat(QImage::Format_RGB32), columnPicture().copy(50, 0, 300, 300));
}

TEST_F(GuiSystemNotifications, TextsLeftEmptyAreNotJoined)
{
    startService();
    SystemNotification onlyBody;
    onlyBody.title = QStringLiteral("Update");
    onlyBody.informativeText = QStringLiteral("Version 2.1 is ready");
    SystemNotificationCenter::deliver(onlyBody);
    SystemNotification onlyTitle;
    onlyTitle.title = QStringLiteral("Done");
    SystemNotificationCenter::deliver(onlyTitle);

    ASSERT_TRUE(waitFor([this] { return calls().size() == 2; }));
    EXPECT_EQ(calls().at(0)["body"].toString(), "Version 2.1 is ready");
    // With no subtitle, the body carries no leading newline. With neither subtitle nor text, the
    // body is empty.
    EXPECT_EQ(calls().at(1)["body"].toString(), "");
    // Without an image or a sound, the call has no image entry and no hints.
    EXPECT_FALSE(calls().at(1).contains("image"));
    EXPECT_TRUE(calls().at(1)["hints"].toObject().isEmpty());
}

TEST_F(GuiSystemNotifications, DelayedDeliveryWaitsItsSeconds)
{
    startService();
    SystemNotification later;
    later.title = QStringLiteral("Reminder");
    // The delay is given in seconds, so 0.4 means the call must come at least 400 ms after
    // deliver.
    later.delay = 0.4;
    QElapsedTimer clock;
    clock.start();
    SystemNotificationCenter::deliver(later);
    ASSERT_TRUE(waitFor([this] { return calls().size() == 1; }));
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(calls().first()["summary"].toString(), "Reminder");
}

} // namespace
