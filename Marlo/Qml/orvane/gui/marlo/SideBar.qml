import QtQuick 2.15
import orvane.gui 1.0 as Gui

Rectangle {
    id: root
    property var tabsModel: []
    property int selectedIndex: 0
    implicitWidth: 200
    color: Gui.Theme.palette.lightGrayBaseColor
    Column {
        anchors { fill: parent; margins: 16 }
        spacing: 4
        Repeater {
            model: root.tabsModel
            TabButton {
                width: 168
                text: modelData.title
                iconSource: modelData.iconSource !== undefined ? modelData.iconSource : ""
                enabled: modelData.enabled !== false
                isSelected: index === root.selectedIndex
                onClicked: root.selectedIndex = index
            }
        }
    }
}
