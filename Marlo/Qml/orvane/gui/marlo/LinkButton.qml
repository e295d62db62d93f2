import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.Button {
    id: root
    property url iconSource
    property color color: Gui.Theme.palette.linkColor
    property color pressedColor: Gui.Theme.palette.linkPressedColor
    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    contentItem: Row {
        spacing: icon.visible ? 12 : 0
        Image { id: icon; source: root.iconSource; visible: root.iconSource.toString().length > 0
                anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: root.text
            font: root.font
            color: !root.enabled ? Gui.Theme.palette.mediumGrayBaseColor : root.pressed ? root.pressedColor : root.color
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: parent.color
                opacity: 0.5
                visible: root.hovered || root.pressed
            }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
