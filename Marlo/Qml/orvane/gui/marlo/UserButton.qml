// The control panel's button: the user's picture or icon with the unseen
// notifications count.
import QtQuick 2.15
import orvane.gui 1.0 as Gui
import orvane.notification 1.0 as Notification

Item {
    id: root

    property url profilePicUrl
    property string iconTooltip: qsTr("Control Panel")
    property color badgeColor: Gui.Theme.palette.notificationsCountBadgeColor
    readonly property int unseenCount: Notification.Center ? Notification.Center.unseenNotificationsCount : 0

    signal clicked()

    implicitWidth: 40
    implicitHeight: 40

    IconButton {
        anchors.centerIn: parent
        visible: root.profilePicUrl.toString().length === 0
        iconSource: "qrc:/image/user.png"
        tooltipText: root.iconTooltip
        onClicked: root.clicked()
    }
    Rectangle {
        anchors.centerIn: parent
        visible: root.profilePicUrl.toString().length > 0
        width: 32
        height: 32
        radius: 16
        color: "transparent"
        border.width: 2
        border.color: Gui.Theme.palette.primaryColor
        Gui.RoundImage {
            anchors.centerIn: parent
            width: 28
            height: 28
            decodedSize: Qt.size(width, height)
            source: root.profilePicUrl
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.clicked() }
    }
    NumberBadge {
        anchors { right: parent.right; top: parent.top }
        visible: root.unseenCount > 0
        number: root.unseenCount
        backgroundColor: root.badgeColor
        textColor: Gui.Theme.palette.primaryColor
    }
}
