// A tab of a tab row: underlined while selected.
import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.Button {
    id: root
    property bool selected: false
    property url iconSource
    signal activated()
    implicitWidth: bold.implicitWidth + (icon.visible ? icon.width + 4 : 0)
    implicitHeight: 40
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    onClicked: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Text { id: bold; visible: false; text: root.text; font.pixelSize: root.font.pixelSize; font.weight: Font.DemiBold }
    contentItem: Row {
        spacing: 4
        Image { id: icon; source: root.iconSource; visible: root.iconSource.toString().length > 0
                anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: bold.implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: root.text
            font.pixelSize: root.font.pixelSize
            font.weight: root.selected ? Font.DemiBold : Font.Normal
            color: Gui.Theme.palette.textColor
        }
    }
    background: Rectangle {
        color: "transparent"
        border.width: root.activeFocus && !root.selected ? 1 : 0
        border.color: Gui.Theme.palette.primaryColor
        Rectangle {
            anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
            height: 2
            color: Gui.Theme.palette.primaryColor
            width: root.selected ? parent.width : root.hovered ? parent.width : 0
            visible: root.selected || root.hovered
            Behavior on width { NumberAnimation { duration: 75 } }
        }
    }
}
