import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import orvane.zelvo 1.0 as Zelvo
import orvane.zelvo.gui 1.0 as ZelvoGui
import orvane.notification 1.0 as Notification
import orvane.test 1.0

// The family's components, its main view and the notification lists.
TestCase {
    id: testCase
    name: "Family"
    visible: true
    width: 800
    height: 600
    when: windowShown

    Component {
        id: actionComponent
        QtObject {
            property bool enabled: true
            property int triggered: 0
            function trigger() { ++triggered }
        }
    }

    function newAction() {
        return createTemporaryObject(actionComponent, testCase)
    }

    Component {
        id: mediaItemComponent
        Zelvo.MediaItemControl {
            imageSource: "qrc:/image/status-globe.png"
            cancelAction: null
            downloadAction: null
            restartAction: null
            pauseAction: null
            playAction: null
        }
    }

    function findChild(item, objectName) {
        var children = item.children
        for (var i = 0; i < children.length; ++i) {
            if (children[i].objectName === objectName)
                return children[i]
            var found = findChild(children[i], objectName)
            if (found)
                return found
        }
        return null
    }

    function test_media_item_states_data() {
        return [
            { tag: "busy", state: 0, progress: 0, ring: true, fade: 0.6, icon: "qrc:/image/cross.png", action: "cancelAction" },
            { tag: "download at 0", state: 1, progress: 0, ring: false, fade: 0.6, icon: "qrc:/image/download-minimal.png", action: "downloadAction" },
            { tag: "download at 50", state: 1, progress: 50, ring: true, fade: 0.6, icon: "qrc:/image/download-minimal.png", action: "downloadAction" },
            { tag: "restart", state: 2, progress: 50, ring: false, fade: 0.6, icon: "qrc:/image/restart.png", action: "restartAction" },
            { tag: "error", state: 3, progress: 50, ring: false, fade: 0.4, icon: "", error: true },
            { tag: "playing", state: 4, progress: 0, ring: false, fade: 0.4, icon: "qrc:/image/pause.png", action: "pauseAction" },
            { tag: "paused", state: 5, progress: 0, ring: false, fade: 0.2, icon: "qrc:/image/play.png", action: "playAction" },
            { tag: "idle", state: 6, progress: 0, ring: false, fade: 0, icon: "" },
        ]
    }

    function test_media_item_states(data) {
        var actions = { cancelAction: newAction(), downloadAction: newAction(), restartAction: newAction(),
                        pauseAction: newAction(), playAction: newAction() }
        var control = createTemporaryObject(mediaItemComponent, testCase, {
            itemState: data.state, progress: data.progress, cancelAction: actions.cancelAction,
            downloadAction: actions.downloadAction, restartAction: actions.restartAction,
            pauseAction: actions.pauseAction, playAction: actions.playAction })
        compare(findChild(control, "ring").visible, data.ring)
        compare(findChild(control, "fade").opacity, data.fade)
        compare(findChild(control, "errorIcon").visible, !!data.error)
        var button = findChild(control, "stateButton")
        compare(button.visible, data.icon !== "")
        compare(control.stateIconSource, data.icon)
        if (data.action) {
            mouseClick(button)
            compare(actions[data.action].triggered, 1)
        }
    }

    function test_media_item_ring_is_a_clockwise_arc_from_the_top() {
        var control = createTemporaryObject(mediaItemComponent, testCase, { itemState: 1, progress: 50 })
        var ring = findChild(control, "ring")
        var alphaAt = function(x, y) {
            return ring.getContext("2d").getImageData(Math.round(x), Math.round(y), 1, 1).data[3]
        }
        var radius = 40 * 0.45 - 40 * 0.05 / 2
        tryVerify(function() { return ring.available })
        tryVerify(function() { return alphaAt(20 + radius, 20) > 0 })
        // Progress 50: the right half of the ring is drawn, the left is not.
        verify(alphaAt(20, 20 - radius + 0.5) > 0)
        verify(alphaAt(20, 20 + radius - 0.5) > 0)
        compare(alphaAt(20 - radius, 20), 0)
        control.progress = 0
        verify(!ring.visible)
    }

    Component {
        id: playerComponent
        QtObject {
            property QtObject player: QtObject {
                property int state: 0
                property real time: 0
                property real maxTime: 0
            }
            property QtObject playAction: QtObject { property bool enabled: true; property int triggered: 0; function trigger() { ++triggered } }
            property QtObject nextAction: QtObject { property bool enabled: true; property int triggered: 0; function trigger() { ++triggered } }
            property QtObject previousAction: QtObject { property bool enabled: true; property int triggered: 0; function trigger() { ++triggered } }
            property var currentItem: ({ title: "Song" })
        }
    }

    Component {
        id: controlsComponent
        Zelvo.MediaPlayerControls { width: 400 }
    }

    function test_player_controls_need_a_source() {
        var viewModel = createTemporaryObject(playerComponent, testCase)
        var controls = createTemporaryObject(controlsComponent, testCase, { viewModel: viewModel })
        var buttons = ["previousButton", "playButton", "nextButton"].map(function(name) { return findChild(controls, name) })
        buttons.forEach(function(button) { verify(!button.enabled) })
        compare(findChild(controls, "timeLabel").text, "")

        viewModel.player.maxTime = 3723000
        viewModel.player.time = 61000
        buttons.forEach(function(button) { verify(button.enabled) })
        compare(findChild(controls, "timeLabel").text, "0:01:01 / 1:02:03")
        compare(findChild(controls, "titleLabel").text, "Song")

        var clicks = 0
        controls.controlClicked.connect(function() { ++clicks })
        mouseClick(buttons[2])
        compare(viewModel.nextAction.triggered, 1)
        compare(clicks, 1)
        compare(findChild(controls, "playButton").iconSource, "qrc:/image/play.png")
        viewModel.player.state = 1
        compare(findChild(controls, "playButton").iconSource, "qrc:/image/pause.png")
    }

    Component {
        id: advertisementComponent
        ZelvoGui.Advertisement { width: 400; closeIconSource: "qrc:/image/cross.png"; logoIconSource: "qrc:/image/status-globe.png" }
    }

    function test_advertisement_banner_id_chooses_picture_or_text() {
        var banner = createTemporaryObject(advertisementComponent, testCase)
        verify(!banner.visible)
        banner.show("https://example.invalid/", "A new version", "")
        tryVerify(function() { return banner.visible && banner.height > 0 })
        verify(findChild(banner, "textPart").visible)
        verify(!findChild(banner, "picture").visible)
        banner.show("https://example.invalid/", "A new version", "qrc:/image/status-youtube.png")
        verify(!findChild(banner, "textPart").visible)
        verify(findChild(banner, "picture").visible)

        var closed = 0
        banner.advertisementClosed.connect(function() { ++closed })
        banner.shown = true
        // The banner grows in an animation and clips its children: click once the button is inside it.
        var closeButton = findChild(banner, "closeButton")
        tryVerify(function() { return closeButton.mapToItem(banner, 0, closeButton.height).y <= banner.height })
        mouseClick(closeButton)
        compare(closed, 1)
        tryCompare(banner, "height", 0)
        verify(!banner.visible)
    }

    // The family main view, made as the window host makes it.
    Component {
        id: viewModelComponent
        QtObject {
            property bool checkUpdatesAvailable: false
            property int updateChecks: 0
            signal alertTriggered()
            function checkUpdates() { ++updateChecks }
        }
    }
    Component {
        id: windowComponent
        QtObject {
            property int visibility: Window.Windowed
            property var alerts: []
            function alert(msec) { alerts.push(msec) }
        }
    }

    function createMain(viewModel, windowContext) {
        var component = Qt.createComponent("data/TestMain.qml")
        compare(component.status, Component.Ready, component.errorString())
        var main = TestHost.create(component, viewModel, windowContext, testCase)
        verify(main !== null)
        return main
    }

    function menuTexts(menu) {
        var texts = []
        for (var i = 0; i < menu.items.length; ++i)
            texts.push(menu.items[i].text)
        return texts
    }

    function test_main_common_items_follow_the_first_help_item() {
        var viewModel = createTemporaryObject(viewModelComponent, testCase)
        var main = createMain(viewModel, createTemporaryObject(windowComponent, testCase))
        tryVerify(function() { return main.helpMenu.items.length === 4 })
        compare(menuTexts(main.helpMenu), ["Help Topics", "Tutorials", "Community", "About"])
        compare(main.dialogTitle, "Framory Test")
        // File, Window (hidden on Linux), Help: the non-null menus in order.
        compare(main.menuBar.menus.length, 3)
        compare(main.menuBar.menus[0].title, "File")
        compare(main.menuBar.menus[1].title, "Window")
        verify(!main.menuBar.menus[1].visible)
        compare(main.menuBar.menus[2].title, "Help")
        verify(!main.menuBar.__isNative)
        // Drawn in the window, where its menus open.
        verify(testCase.Window.window !== null)
        compare(main.menuBar.__parentWindow, testCase.Window.window)
        main.destroy()
    }

    function test_main_actions_follow_the_view_model() {
        var viewModel = createTemporaryObject(viewModelComponent, testCase)
        var windowContext = createTemporaryObject(windowComponent, testCase)
        var main = createMain(viewModel, windowContext)
        verify(!main.softwareUpdateAction.enabled)
        viewModel.checkUpdatesAvailable = true
        verify(main.softwareUpdateAction.enabled)
        main.softwareUpdateAction.trigger()
        compare(viewModel.updateChecks, 1)

        viewModel.alertTriggered()
        compare(windowContext.alerts, [5000])

        main.preferencesAction.trigger()
        tryCompare(main.dialogLoader, "active", true)
        compare(main.dialogLoader.item.implicitWidth, 200)
        main.dialogLoader.closeDialog()
        tryCompare(main.dialogLoader, "active", false)
        main.destroy()
    }

    // Notification lists over a model of notification objects.
    Component {
        id: notificationComponent
        QtObject {
            property string title
            property int closeTriggers: 0
            property int removeRequests: 0
            signal aboutToClose(string reason)
            signal closeTriggered()
            signal removeRequested()
            onCloseTriggered: ++closeTriggers
            onRemoveRequested: ++removeRequests
        }
    }
    ListModel { id: notifications }

    Component {
        id: notificationView
        Rectangle {
            property var viewModel
            property bool allNotificationsMode: false
            property int timestampUpdates: 0
            function updateTimestamp() { ++timestampUpdates }
            height: 50
            color: "lightgrey"
        }
    }

    function fillNotifications(count) {
        notifications.clear()
        var made = []
        for (var i = 0; i < count; ++i) {
            var notification = createTemporaryObject(notificationComponent, testCase, { title: "n" + i })
            made.push(notification)
            notifications.append({ object: notification })
        }
        return made
    }

    // Stands in for the centre: both lists over the same model.
    QtObject {
        id: fakeCenter
        property var newNotifications: notifications
        property var userNotificationList: notifications
    }

    Component {
        id: listComponent
        Notification.List { viewModel: fakeCenter; delegate: notificationView }
    }

    // The loaders of a list's entries, in row order.
    function entries(item, found) {
        found = found || []
        var children = item.children
        if (item.contentItem)
            children = Array.prototype.concat.call([item.contentItem], Array.prototype.slice.call(children))
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            if (child.objectName === "notificationDelegate" && found.indexOf(child) < 0)
                found.push(child)
            entries(child, found)
        }
        return found
    }

    function test_list_shows_the_two_newest_with_the_newest_at_the_bottom() {
        var made = fillNotifications(5)
        var list = createTemporaryObject(listComponent, testCase)
        tryCompare(list, "count", 5)
        var shown = entries(list).filter(function(entry) { return entry.visible && entry.item })
        compare(shown.length, 2)
        compare(shown.map(function(entry) { return entry.notification.title }).sort(), ["n0", "n1"])
        shown.forEach(function(entry) {
            compare(entry.item.viewModel, entry.notification)
            compare(entry.width, 345)
        })
        var newest = shown[0].notification.title === "n0" ? shown[0] : shown[1]
        var older = newest === shown[0] ? shown[1] : shown[0]
        verify(newest.mapToItem(list, 0, 0).y > older.mapToItem(list, 0, 0).y, "the newest is at the bottom")
        compare(list.implicitWidth, 345)
        compare(list.implicitHeight, 50 + 13 + 50 + 2)

        // Any reason fades the entry out, then the notification hears closeTriggered.
        made[0].aboutToClose("Timeout")
        tryCompare(made[0], "closeTriggers", 1)
        compare(made[1].closeTriggers, 0)
    }

    Component {
        id: fullListComponent
        Notification.FullList { viewModel: fakeCenter; delegate: notificationView }
    }

    function test_full_list_remove_flow() {
        var made = fillNotifications(3)
        var list = createTemporaryObject(fullListComponent, testCase)
        tryCompare(list, "count", 3)
        compare(list.implicitHeight, 480)
        var items = entries(list).filter(function(entry) { return entry.item }).map(function(entry) { return entry.item })
        compare(items.length, 3)
        items.forEach(function(item) {
            verify(item.allNotificationsMode)
            verify(item.viewModel !== undefined && item.viewModel !== null)
        })

        // Only a remove click removes, and only while the list is shown.
        made[1].aboutToClose("Timeout")
        wait(250)
        compare(made[1].removeRequests, 0)
        made[1].aboutToClose("RemoveClicked")
        tryCompare(made[1], "removeRequests", 1)
        list.visible = false
        made[2].aboutToClose("RemoveClicked")
        wait(250)
        compare(made[2].removeRequests, 0)
    }
}
