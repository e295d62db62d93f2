import QtQuick 2.15
import orvane.gui 1.0 as Gui

Item {
    property color backgroundColor: Gui.Theme.palette.baseColor
    property real backgroundOpacity: 1
    implicitWidth: 25
    implicitHeight: 15
    Rectangle {
        anchors.fill: parent
        radius: 2
        color: parent.backgroundColor
        opacity: parent.backgroundOpacity
    }
}
