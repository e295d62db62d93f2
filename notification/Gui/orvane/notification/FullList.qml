// Every notification of viewModel.userNotificationList, newest first, in a
// scrolling list (the control panel's). The look of one is `delegate`; its
// item gets the notification as viewModel and allNotificationsMode true.
// A "RemoveClicked" announcement fades the entry out and then tells the
// notification removeRequested, which takes it out of the list.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.notification 1.0 as Notification

Item {
    id: root

    property var viewModel: Notification.Center
    readonly property alias count: listView.count
    property alias interactive: listView.interactive
    readonly property alias contentHeight: listView.contentHeight
    property real footerHeight: 0
    property int defaultNotificationWidth: 345
    property int defaultNotificationSpacing: 15
    property Component delegate: null
    property QQC2.ScrollBar scrollBar: null

    implicitWidth: listView.implicitWidth
    implicitHeight: 480

    ListView {
        id: listView
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        spacing: root.defaultNotificationSpacing
        model: root.viewModel ? root.viewModel.userNotificationList : null
        footer: Item { width: listView.width; height: root.footerHeight }
        QQC2.ScrollBar.vertical: root.scrollBar

        delegate: Loader {
            id: entry
            objectName: "notificationDelegate"

            readonly property var notification: model.object

            width: root.defaultNotificationWidth
            active: visible && opacity > 0
            sourceComponent: root.delegate
            onLoaded: {
                if ("viewModel" in item)
                    item.viewModel = Qt.binding(function() { return entry.notification })
                if ("allNotificationsMode" in item)
                    item.allNotificationsMode = true
            }

            Connections {
                target: entry.notification
                function onAboutToClose(reason) {
                    if (reason === "RemoveClicked" && root.visible)
                        Qt.callLater(fadeOut.start)
                }
            }

            SequentialAnimation {
                id: fadeOut
                NumberAnimation { target: entry; property: "opacity"; to: 0; duration: 150 }
                ScriptAction { script: entry.notification.removeRequested() }
            }
        }

        add: Transition {
            SequentialAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
                // Hidden and shown once, so the list recomputes its height.
                PropertyAction { property: "visible"; value: false }
                PropertyAction { property: "visible"; value: true }
            }
        }
        displaced: Transition { NumberAnimation { properties: "x,y"; duration: 150 } }
    }

    // Relative times ("5 minutes ago") age while the list is shown.
    Timer {
        interval: 10000
        repeat: true
        running: root.visible
        onTriggered: {
            var entries = listView.contentItem.children
            for (var i = 0; i < entries.length; ++i) {
                var item = entries[i].item
                if (item && typeof item.updateTimestamp === "function")
                    item.updateTimestamp()
            }
        }
    }
}
