// A side-bar entry.
import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.Button {
    id: root
    property url iconSource
    property bool isSelected: false
    readonly property bool __dark: Gui.Theme.palette.darkTheme
    implicitWidth: 168
    implicitHeight: 40
    leftPadding: 12
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    font.weight: isSelected ? Font.DemiBold : Font.Normal
    opacity: enabled ? 1 : Gui.Theme.palette.disabledOpacity
    background: Rectangle {
        radius: 2
        color: root.isSelected || root.pressed
               ? (root.__dark ? Gui.Theme.palette.listPressedColor : Gui.Theme.palette.grayFixedBaseColor)
               : root.hovered ? (root.__dark ? Gui.Theme.palette.listHoveredColor
                                             : Gui.Theme.palette.grayFixedBaseColorWithAlpha)
                              : "transparent"
    }
    contentItem: Row {
        spacing: 8
        Gui.ColoredImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: root.iconSource
            color: Gui.Theme.palette.textColor
            visible: root.iconSource.toString().length > 0
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: Gui.Theme.palette.textColor
        }
    }
}
