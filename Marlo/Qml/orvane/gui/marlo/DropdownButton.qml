// Split button: the main part emits buttonClicked, the arrow opens the list.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Gui.ComboBox {
    id: root
    property string text
    signal buttonClicked()
    implicitWidth: 200
    implicitHeight: 40
    contentHorizontalPadding: 10
    indicatorSource: "qrc:/image/arrow-down.png"
    displayText: text
    background: Rectangle {
        radius: 2
        color: root.pressed ? Gui.Theme.palette.listPressedColor
             : root.hovered ? Gui.Theme.palette.listHoveredColor : Gui.Theme.palette.lightGrayBaseColor
        Rectangle { x: parent.width - 41; width: 1; height: parent.height; color: Gui.Theme.palette.lightBaseColor }
    }
    MouseArea {
        width: parent.width - 41
        height: parent.height
        cursorShape: Qt.PointingHandCursor
        onClicked: root.buttonClicked()
    }
}
