// Every notification in a scrolling list (the control panel's). The look of
// one is `delegate`; its item gets the notification as viewModel.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.notification 1.0 as Notification

Item {
    id: root

    property Component delegate: null
    property var model: Notification.Center.userNotificationList
    property real footerHeight: 0
    property QQC2.ScrollBar scrollBar: null
    readonly property alias listView: listView

    function __loadedItems() {
        var items = []
        var children = listView.contentItem.children
        for (var i = 0; i < children.length; ++i)
            if (children[i].loadedItem)
                items.push(children[i].loadedItem)
        return items
    }

    implicitWidth: 345
    implicitHeight: 480

    ListView {
        id: listView
        anchors.fill: parent
        spacing: 15
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model
        footer: Item { width: listView.width; height: root.footerHeight }
        QQC2.ScrollBar.vertical: root.scrollBar

        delegate: Item {
            id: wrapper

            readonly property var notification: model.object
            readonly property Item loadedItem: loader.item

            width: listView.width
            height: loader.height

            Loader {
                id: loader
                width: parent.width
                sourceComponent: root.delegate
                onLoaded: {
                    if ("allNotificationsMode" in item)
                        item.allNotificationsMode = true
                    if ("viewModel" in item)
                        item.viewModel = Qt.binding(function() { return wrapper.notification })
                }
            }

            Connections {
                target: wrapper.notification
                function onAboutToClose(reason) {
                    if (reason === "RemoveClicked" && root.visible)
                        fadeOut.start()
                }
            }

            SequentialAnimation {
                id: fadeOut
                NumberAnimation { target: wrapper; property: "opacity"; to: 0; duration: 150 }
                ScriptAction { script: wrapper.notification.removeRequested() }
            }
        }

        add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        displaced: Transition { NumberAnimation { properties: "x,y"; duration: 150 } }
    }

    // Relative times ("5 minutes ago") age while the list is shown.
    Timer {
        interval: 10000
        repeat: true
        running: root.visible
        onTriggered: {
            var items = root.__loadedItems()
            for (var i = 0; i < items.length; ++i)
                if (typeof items[i].updateTimestamp === "function")
                    items[i].updateTimestamp()
        }
    }
}
