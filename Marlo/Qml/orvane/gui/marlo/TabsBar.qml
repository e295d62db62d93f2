// A row of tabs, flickable when too wide, with paging arrows at the ends.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Item {
    id: root
    property var tabsModel: []
    property int selectedIndex: 0
    implicitHeight: 40
    implicitWidth: 600
    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: row.width
        flickableDirection: Flickable.HorizontalFlick
        interactive: contentWidth > width
        clip: true
        flickDeceleration: 600
        Row {
            id: row
            spacing: 8
            Repeater {
                model: root.tabsModel
                TabLink {
                    text: modelData.title
                    iconSource: modelData.iconSource !== undefined ? modelData.iconSource : ""
                    selected: index === root.selectedIndex
                    onActivated: root.selectedIndex = index
                }
            }
        }
    }
    IconButton {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        visible: flick.contentX > 0
        iconSource: "qrc:/image/normal-left-arrow.png"
        onClicked: flick.contentX = Math.max(0, flick.contentX - 900)
    }
    IconButton {
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        visible: flick.contentX + flick.width < flick.contentWidth
        iconSource: "qrc:/image/normal-right-arrow.png"
        onClicked: flick.contentX = Math.min(flick.contentWidth - flick.width, flick.contentX + 900)
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Gui.Theme.palette.delimiterColor }
}
