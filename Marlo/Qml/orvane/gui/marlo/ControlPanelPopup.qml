// The control panel in a popup at the window's top right; opening and closing
// mark every notification as seen.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.notification 1.0 as Notification

QQC2.Popup {
    id: root

    property var viewModel: null
    property int notificationsCount: 0
    property Component notificationDelegate: null
    property Item blurSource: null
    readonly property alias controlPanel: panel

    signal preferencesRequested()

    function __markSeen() {
        if (Notification.Center)
            Notification.Center.unseenNotificationsCount = 0
    }

    modal: true
    dim: false
    padding: 0
    x: parent ? parent.width - width - 8 : 0
    y: 8
    width: panel.implicitWidth
    height: parent ? Math.max(parent.height - 16, 0) : panel.implicitHeight
    onOpened: __markSeen()
    onClosed: __markSeen()
    background: null

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
        NumberAnimation { property: "x"; from: root.x + 20; to: root.x; duration: 200 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250 }
    }

    contentItem: ControlPanel {
        id: panel
        viewModel: root.viewModel
        notificationDelegate: root.notificationDelegate
        focus: true
        onPreferencesRequested: {
            root.close()
            root.preferencesRequested()
        }
    }
}
