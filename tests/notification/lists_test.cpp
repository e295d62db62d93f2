// The module's two lists over the real centre in a window: the popup stack
// shows the two newest with the newest at the bottom and hands a closed one
// back after its fade; the full list removes on "RemoveClicked" only. Under
// offscreen with the software scene graph, failing on any QML warning; and
// a screenshot of both lists under Xvfb.
#include "center_fixture.h"

#include "Base/NotifyList.h"
#include "support/qt/colour_count.h"
#include "support/qt/qt_wait.h"
#include "support/qt/qml_probe.h"
#include "support/qt/xvfb.h"
#include "support/run_process.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <unistd.h>

#include <memory>

namespace {

using framory::test::waitFor;

constexpr char kScene[] = R"(
import QtQuick 2.15
import orvane.notification 1.0 as Notification
Item {
    width: 760; height: 560
    Rectangle { anchors.fill: parent; color: "#dfe3e8" }
    Component {
        id: look
        Rectangle {
            property var viewModel
            property bool allNotificationsMode: false
            height: 64; radius: 6
            color: allNotificationsMode ? "#ffffff" : "#fff4d6"
            border.color: "#8899aa"
            Column {
                x: 12; y: 10; spacing: 4
                Text { text: viewModel ? viewModel.title : ""; font.bold: true; font.pixelSize: 15 }
                Text { text: viewModel ? viewModel.description : ""; textFormat: Text.PlainText; font.pixelSize: 13 }
            }
        }
    }
    Notification.List {
        objectName: "popup"
        x: 20; anchors { bottom: parent.bottom; bottomMargin: 20 }
        delegate: look
    }
    Notification.FullList {
        objectName: "full"
        x: 395; y: 20; width: 345; height: 520
        delegate: look
    }
}
)";

class NotificationLists : public framory::test::CenterTest {
protected:
    // The scene in a window; null (and a failure) when it does not load.
    std::unique_ptr<QQuickWindow> show(QQmlEngine& engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/notification/Gui"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Lists.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        if (!root)
            return nullptr;
        auto window = std::make_unique<QQuickWindow>();
        window->resize(760, 560);
        root->setParentItem(window->contentItem());
        root->setParent(window.get());
        window->show();
        return window;
    }

    // Pinned, so none closes by its timer while the test looks.
    static void pushThree()
    {
        center().pushNotification(make(QStringLiteral("Slideshow saved"), true, 100));
        center().pushNotification(make(QStringLiteral("Music added"), true, 200));
        center().pushNotification(make(QStringLiteral("Photos imported"), true, 300));
    }

    // The entries of a list (loaders named "notificationDelegate") with an item loaded, visible.
    static QList<QQuickItem*> shownEntries(QQuickItem* list)
    {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == QLatin1String("notificationDelegate") && child->isVisible() &&
                    child->property("item").value<QObject*>())
                    found << child;
                walk(child);
            }
        };
        walk(list);
        return found;
    }
    // `count` entries shown, their fade-in over.
    static bool settled(QQuickItem* list, int count)
    {
        const QList<QQuickItem*> shown = shownEntries(list);
        return shown.size() == count &&
               std::all_of(shown.begin(), shown.end(), [](QQuickItem* entry) { return entry->opacity() == 1.0; });
    }
    static QString titleOf(QQuickItem* entry)
    {
        return entry->property("notification").value<QObject*>()->property("title").toString();
    }
};

TEST_F(NotificationLists, PopupStackAndFullListFollowTheCentre)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    framory::test::QmlWarnings warnings;
    QQmlEngine engine;
    warnings.watch(engine);
    pushThree();
    const auto window = show(engine);
    ASSERT_NE(window, nullptr);
    auto* popup = window->findChild<QQuickItem*>(QStringLiteral("popup"));
    auto* full = window->findChild<QQuickItem*>(QStringLiteral("full"));
    ASSERT_TRUE(popup && full);
    ASSERT_TRUE(waitFor([&] { return popup->property("count").toInt() == 3 && full->property("count").toInt() == 3; }));
    ASSERT_TRUE(waitFor([&] { return settled(full, 3); })) << "the full list shows all three";

    QList<QQuickItem*> shown = shownEntries(popup);
    ASSERT_EQ(shown.size(), 2);
    std::sort(shown.begin(), shown.end(), [popup](QQuickItem* a, QQuickItem* b) {
        return a->mapToItem(popup, {0, 0}).y() < b->mapToItem(popup, {0, 0}).y();
    });
    EXPECT_EQ(titleOf(shown[0]), "Music added");
    EXPECT_EQ(titleOf(shown[1]), "Photos imported") << "the newest at the bottom";
    EXPECT_EQ(shown[0]->width(), 345);

    // Closed in the popup: it fades out, then leaves the stack and stays in the full list.
    const auto newest = center().notifications()->at(0).objectCast<Notification::Notification>();
    newest->close();
    ASSERT_TRUE(waitFor([&] { return popup->property("count").toInt() == 2; }));
    EXPECT_EQ(newest->metaInfo(), "irrelevant");
    EXPECT_EQ(full->property("count").toInt(), 3);

    // The full list takes out only what its own close button removes.
    auto oldest = center().notifications()->at(2).objectCast<Notification::Notification>();
    emit oldest->aboutToClose(QStringLiteral("CloseClicked"));
    oldest->remove();
    ASSERT_TRUE(waitFor([&] { return full->property("count").toInt() == 2; }));
    EXPECT_EQ(center().notifications()->indexOf(oldest.data()), -1);
    EXPECT_TRUE(warnings.list().isEmpty()) << warnings.list().join('\n').toStdString();
}

// Runs in a child process on Xvfb only (FRAMORY_NOTIFICATION_SHOT names the
// screenshot): both lists with three notifications, photographed from the screen.
TEST_F(NotificationLists, ScreenshotChild)
{
    const QString shot = qEnvironmentVariable("FRAMORY_NOTIFICATION_SHOT");
    if (shot.isEmpty())
        return;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QQmlEngine engine;
    pushThree();
    const auto window = show(engine);
    ASSERT_NE(window, nullptr);
    auto* popup = window->findChild<QQuickItem*>(QStringLiteral("popup"));
    auto* full = window->findChild<QQuickItem*>(QStringLiteral("full"));
    ASSERT_TRUE(popup && full);
    ASSERT_TRUE(waitFor([&] { return settled(popup, 2) && settled(full, 3); }));
    // Photographed once the X server holds the painted lists: many colours.
    ASSERT_TRUE(waitFor([&] {
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        return framory::test::colourCount(image) > 12 && image.save(shot);
    }));
}

TEST(NotificationListsScreenshot, BothListsOnAnXServer)
{
    const QString missing = framory::test::missingTools({QStringLiteral("Xvfb")});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    framory::test::Xvfb server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(FRAMORY_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const QString shot = shots + QStringLiteral("/notification-lists.png");
    QFile::remove(shot);
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const framory::test::ProcessResult child = framory::test::runProcess(
        {"env", "DISPLAY=" + server.display().toStdString(), "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0",
         "FRAMORY_NOTIFICATION_SHOT=" + shot.toStdString(), self, "--gtest_filter=NotificationLists.ScreenshotChild"});
    ASSERT_EQ(child.exitCode, 0) << child.output << child.errors;
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << shot.toStdString();
    EXPECT_EQ(image.size(), QSize(760, 560));
}

} // namespace
