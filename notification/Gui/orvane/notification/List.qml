// The popup stack: the newest notifications of viewModel.newNotifications,
// the newest at the bottom, at most maxCount shown. The look of one is
// `delegate`; its item gets the notification as viewModel. On any closing
// announcement an entry fades out and then tells the notification
// closeTriggered, which moves it out of the stack.
import QtQuick 2.15
import orvane.notification 1.0 as Notification

Item {
    id: root

    property var viewModel: Notification.Center
    readonly property alias count: repeater.count
    property int defaultNotificationWidth: 345
    // 15 less the 2-pixel border that serves as shadow.
    property int defaultNotificationSpacing: 13
    property int maxCount: 2
    property Component delegate: null

    implicitWidth: defaultNotificationWidth
    implicitHeight: stack.height + 2

    // Turned over, so that the first row (the newest) sits at the bottom.
    Column {
        id: stack
        anchors { bottom: parent.bottom; bottomMargin: 2 }
        rotation: 180
        spacing: root.defaultNotificationSpacing

        Repeater {
            id: repeater
            model: root.viewModel ? root.viewModel.newNotifications : null

            delegate: Loader {
                id: entry
                objectName: "notificationDelegate"

                readonly property var notification: model.object

                rotation: 180
                width: root.defaultNotificationWidth
                height: item ? item.height : 0
                visible: index < root.maxCount
                active: index < root.maxCount
                sourceComponent: root.delegate
                onLoaded: {
                    if ("viewModel" in item)
                        item.viewModel = Qt.binding(function() { return entry.notification })
                }

                Connections {
                    target: entry.notification
                    function onAboutToClose(reason) { fadeOut.start() }
                }

                SequentialAnimation {
                    id: fadeOut
                    NumberAnimation { target: entry; property: "opacity"; to: 0; duration: 150 }
                    ScriptAction { script: entry.notification.closeTriggered() }
                }
            }
        }

        add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        move: Transition {
            PropertyAction { property: "opacity"; value: 1 }
            NumberAnimation { properties: "x,y"; duration: 150 }
        }
    }
}
