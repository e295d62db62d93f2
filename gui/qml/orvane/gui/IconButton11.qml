// Centred tinted icon with a tooltip (version 1.1).
import QtQuick 2.15
import orvane.gui 1.0

Item {
    id: root

    property url iconSource
    property real iconWidth: icon.implicitWidth
    property real iconHeight: icon.implicitHeight
    property real iconRotation: 0
    property color normalColor: "transparent"
    property color hoveredColor: Theme.palette.textColor
    property color pressedColor: Theme.palette.textColor
    property string tooltipText
    property int tooltipAlign: Qt.AlignHCenter
    property int tooltipVAlign: Qt.AlignBottom
    property alias cursorShape: mouseArea.cursorShape
    readonly property alias containsMouse: mouseArea.containsMouse
    readonly property alias containsPress: mouseArea.containsPress

    signal clicked(var mouse)

    function __tooltip() {
        return typeof windowTooltip !== "undefined" ? windowTooltip : undefined
    }
    // While the window closes, the pointer's exit can reach a tooltip that is
    // being torn down and has lost its functions.
    function __hideTooltip() {
        var tooltip = __tooltip()
        if (tooltip && typeof tooltip.hideTooltip === "function")
            tooltip.hideTooltip()
    }

    implicitWidth: iconWidth
    implicitHeight: iconHeight
    opacity: enabled ? 1 : Theme.palette.disabledOpacity

    ColoredImage {
        id: icon
        anchors.centerIn: parent
        width: root.iconWidth
        height: root.iconHeight
        rotation: root.iconRotation
        source: root.iconSource
        color: mouseArea.pressed ? root.pressedColor
             : mouseArea.containsMouse ? root.hoveredColor
             : (root.normalColor.a === 0 ? Theme.palette.textSecondaryColor : root.normalColor)
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: {
            var tooltip = root.__tooltip()
            if (tooltip && root.tooltipText.length > 0)
                tooltip.showTooltip(root.tooltipText, root, root.tooltipAlign, root.tooltipVAlign)
        }
        onExited: root.__hideTooltip()
        onCanceled: root.__hideTooltip()
        onPressed: root.__hideTooltip()
        onClicked: {
            root.forceActiveFocus()
            root.clicked(mouse)
        }
    }
}
