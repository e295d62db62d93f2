// Account page of an online service: log in, or the avatar and log out.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

FlickableContent {
    id: root

    property string serviceName
    property string description
    property Component userAvatar: null
    default property alias pageContent: extra.data

    signal logInRequested()
    signal logOutRequested()
    signal closeRequested()

    states: State { name: "LoggedInState" }

    Column {
        width: parent.width
        padding: 24
        spacing: 16
        Label { text: root.serviceName; font.pixelSize: Gui.Theme.textMetrics.h1PixelSize; font.weight: Font.DemiBold }
        Label { width: parent.width - 48; text: root.description; wrapMode: Text.Wrap
                color: Gui.Theme.palette.textSecondaryColor; visible: text.length > 0 }
        PrimaryButton {
            width: 173
            height: 40
            visible: root.state !== "LoggedInState"
            text: qsTr("Log In")
            onClicked: root.logInRequested()
        }
        Row {
            spacing: 16
            visible: root.state === "LoggedInState"
            Loader { sourceComponent: root.userAvatar }
            TextButton {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Log Out")
                iconSource: "qrc:/image/logout-wide.png"
                onClicked: {
                    root.logOutRequested()
                    root.closeRequested()
                }
            }
        }
        Column { id: extra; width: parent.width - 48; spacing: 16 }
    }
}
