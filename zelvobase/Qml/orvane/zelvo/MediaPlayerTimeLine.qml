// Seek line of a player view model: a click seeks, hovering shows the time.
import QtQuick 2.15
import orvane.gui 1.0 as Gui
import "time.js" as Time

MouseArea {
    id: root

    property var viewModel: null
    readonly property var __player: viewModel ? viewModel.player : null
    readonly property bool hasSource: !!__player && __player.maxTime > 0

    function __tooltip() {
        return typeof windowTooltip !== "undefined" ? windowTooltip : null
    }
    function __showTime(x) {
        var tooltip = __tooltip()
        if (!tooltip)
            return
        marker.x = Math.max(0, Math.min(width, x))
        tooltip.showTooltip(Time.format(x / width * __player.maxTime), marker, Qt.AlignHCenter, Qt.AlignTop)
    }

    height: 12
    visible: hasSource
    hoverEnabled: true
    cursorShape: Qt.PointingHandCursor
    onClicked: __player.time = mouse.x / width * __player.maxTime
    onEntered: __showTime(mouseX)
    onPositionChanged: if (containsMouse) __showTime(mouse.x)
    onExited: { var tooltip = __tooltip(); if (tooltip) tooltip.hideTooltip() }

    // The point the tooltip is centred above: 4 pixels above the bottom.
    Item { id: marker; y: root.height - 4; width: 1; height: 1 }

    Rectangle {
        objectName: "bar"
        x: 1
        anchors { bottom: parent.bottom; bottomMargin: 1 }
        height: 2
        width: root.hasSource ? Math.ceil(root.__player.time / root.__player.maxTime * root.width) : 0
        color: Gui.Theme.palette.primaryColor
    }
}
