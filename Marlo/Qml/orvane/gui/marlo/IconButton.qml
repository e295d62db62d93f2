// A toolkit icon button on a round hover background.
import QtQuick 2.15
import orvane.gui 1.0 as Gui
import orvane.gui 1.1 as Gui11

Rectangle {
    id: root

    property alias iconSource: button.iconSource
    property alias iconWidth: button.iconWidth
    property alias iconHeight: button.iconHeight
    property alias iconRotation: button.iconRotation
    property alias normalColor: button.normalColor
    property alias hoveredColor: button.hoveredColor
    property alias pressedColor: button.pressedColor
    property alias tooltipText: button.tooltipText
    property alias tooltipAlign: button.tooltipAlign
    property alias containsMouse: button.containsMouse
    property alias containsPress: button.containsPress
    property bool backgroundVisible: true
    property color backgroundHoveredColor: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.mediumGrayBaseColorWithAlpha
                                                                       : Gui.Theme.palette.listHoveredColor
    property color backgroundPressedColor: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.darkGrayBaseColor
                                                                       : Gui.Theme.palette.listPressedColor
    property real heightMargin: 0
    property real widthMargin: 0

    signal clicked(var mouse)

    function evenSize(size) { return Math.round(size * 1.4 / 2) * 2 }

    implicitWidth: evenSize(Math.max(button.iconWidth, button.iconHeight)) + widthMargin
    implicitHeight: evenSize(Math.max(button.iconWidth, button.iconHeight)) + heightMargin
    radius: Math.min(width, height) / 2
    color: !backgroundVisible ? "transparent"
                              : button.containsPress ? backgroundPressedColor
                                                     : button.containsMouse ? backgroundHoveredColor : "transparent"

    Gui11.IconButton {
        id: button
        anchors.centerIn: parent
        normalColor: Gui.Theme.palette.textColor
        onClicked: root.clicked(mouse)
    }
}
