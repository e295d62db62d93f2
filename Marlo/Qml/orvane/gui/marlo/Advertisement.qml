// The banner card: its picture, a click on it and a close button.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Rectangle {
    id: root

    property real bannerMargins: 8
    property url url
    property string text
    property string bannerSource

    signal advertisementClicked()
    signal advertisementClosed()

    function show(url, text, bannerId) {
        root.url = url
        root.text = text
        root.bannerSource = bannerId
        visible = true
    }
    function close() {
        visible = false
        advertisementClosed()
    }

    visible: false
    radius: 2
    color: Gui.Theme.palette.popupBackgroundColor
    implicitHeight: Math.max(banner.implicitHeight, 40) + bannerMargins * 2
    border.width: Gui.Theme.palette.darkTheme ? 0 : 1
    border.color: Qt.rgba(0, 0, 0, 0.08)

    Image {
        id: banner
        anchors { fill: parent; margins: root.bannerMargins }
        source: root.bannerSource
        fillMode: Image.PreserveAspectFit
        visible: root.bannerSource.length > 0
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.advertisementClicked() }
    }
    Label {
        anchors { fill: parent; margins: root.bannerMargins; rightMargin: 40 }
        visible: root.bannerSource.length === 0
        text: root.text
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        onLinkActivated: root.advertisementClicked()
    }
    Rectangle {
        anchors { top: parent.top; right: parent.right; margins: 4 }
        width: 24
        height: 24
        radius: 12
        color: Qt.rgba(Gui.Theme.palette.textColor.r, Gui.Theme.palette.textColor.g, Gui.Theme.palette.textColor.b, 0.4)
        Image { anchors.centerIn: parent; source: "qrc:/image/cross.png"; width: 16; height: 16 }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: root.close()
        }
    }
}
