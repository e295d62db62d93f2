// An entry of the toolbar's add menu: an icon, a title and a description.
import QtQuick 2.15
import QtGraphicalEffects 1.15
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo

Marlo.MenuItem {
    id: root

    property url image
    property string titleText
    property string description

    implicitWidth: 356
    implicitHeight: 100

    contentItem: Item {
        Image {
            id: icon
            x: 18
            y: 18
            source: root.image
            layer.enabled: true
            layer.effect: ColorOverlay { color: Gui.Theme.palette.textColor }
        }
        Column {
            anchors { left: icon.right; leftMargin: 16; right: parent.right; rightMargin: 16; top: parent.top; topMargin: 16 }
            spacing: 4
            Text {
                width: parent.width
                text: root.titleText
                color: Gui.Theme.palette.textColor
                font.pixelSize: Gui.Theme.textMetrics.h1PixelSize
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                text: root.description
                color: Gui.Theme.palette.darkGrayBaseColor

                font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
                wrapMode: Text.WordWrap
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
