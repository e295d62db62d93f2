// The newest notifications, stacked from the bottom up; at most maxCount.
// The look of one is `delegate`; its item gets the notification as viewModel.
import QtQuick 2.15
import orvane.notification 1.0 as Notification

Item {
    id: root

    property Component delegate: null
    property var model: Notification.Center.newNotifications
    property int defaultNotificationWidth: 345
    // 15 less the 2-pixel border that serves as shadow.
    property int defaultNotificationSpacing: 13
    property int maxCount: 2
    readonly property int shownCount: Math.min(listView.count, maxCount)
    readonly property alias listView: listView

    implicitWidth: defaultNotificationWidth
    implicitHeight: listView.contentHeight + 2

    ListView {
        id: listView
        anchors { fill: parent; bottomMargin: 2 }
        interactive: false
        verticalLayoutDirection: ListView.BottomToTop
        model: root.model

        delegate: Item {
            id: wrapper

            readonly property var notification: model.object
            readonly property bool shown: index < root.maxCount

            width: root.defaultNotificationWidth
            height: shown ? loader.height + (index > 0 ? root.defaultNotificationSpacing : 0) : 0
            visible: shown

            Loader {
                id: loader
                width: parent.width
                sourceComponent: root.delegate
                onLoaded: {
                    if ("viewModel" in item)
                        item.viewModel = Qt.binding(function() { return wrapper.notification })
                }
            }

            Connections {
                target: wrapper.notification
                function onAboutToClose(reason) { fadeOut.start() }
            }

            SequentialAnimation {
                id: fadeOut
                NumberAnimation { target: wrapper; property: "opacity"; to: 0; duration: 150 }
                ScriptAction { script: wrapper.notification.closeTriggered() }
            }
        }

        add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        displaced: Transition { NumberAnimation { properties: "x,y"; duration: 150 } }
        move: Transition { NumberAnimation { properties: "x,y"; duration: 150 } }
    }
}
