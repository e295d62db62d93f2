// The kit's button; the other buttons restyle it.
import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.Button {
    id: root

    property url iconSource
    property int iconAlignment: Qt.AlignLeft
    property real iconRotation: 0
    property real iconOpacity: 1
    property int contentLayoutDirection: Qt.LeftToRight
    property int elide: Text.ElideRight
    property real radius: 2
    property color backgroundColor: Gui.Theme.palette.primaryColor
    property color buttonHoveredColor: Gui.Theme.palette.buttonHoveredColor
    property color buttonPressedColor: Gui.Theme.palette.buttonPressedColor
    property color textColor: "white"
    property color textPressedColor: textColor
    property color textHoveredColor: textColor
    property real textPressedOpacity: 1
    property real textDisabledOpacity: Gui.Theme.palette.disabledLightOpacity
    property bool clickable: true
    property string tooltipText
    property int tooltipAlign: Qt.AlignRight
    readonly property bool __hovered: clickable && hovered
    readonly property bool __pressed: clickable && pressed

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : Gui.Theme.palette.disabledOpacity

    onHoveredChanged: {
        if (typeof windowTooltip === "undefined" || !windowTooltip || tooltipText.length === 0)
            return
        if (hovered)
            windowTooltip.show(tooltipText, root, tooltipAlign)
        else
            windowTooltip.hideTooltip()
    }
    onPressedChanged: {
        if (pressed && typeof windowTooltip !== "undefined" && windowTooltip && tooltipText.length > 0)
            windowTooltip.hideTooltip()
    }

    contentItem: Item {
        implicitWidth: (icon.visible ? icon.implicitWidth + row.spacing : 0) + label.implicitWidth
        implicitHeight: Math.max(icon.implicitHeight, label.implicitHeight)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: icon.visible && root.text.length > 0 ? 4 : 0
            layoutDirection: root.iconAlignment === Qt.AlignRight ? Qt.RightToLeft : root.contentLayoutDirection

            Image {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                source: root.iconSource
                visible: root.iconSource.toString().length > 0
                rotation: root.iconRotation
                opacity: root.iconOpacity
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, root.availableWidth - (icon.visible ? icon.width + 4 : 0)))
                text: root.text
                font: root.font
                elide: root.elide
                horizontalAlignment: Text.AlignHCenter
                color: root.__pressed ? root.textPressedColor : root.__hovered ? root.textHoveredColor : root.textColor
                opacity: !root.enabled ? root.textDisabledOpacity : root.__pressed ? root.textPressedOpacity : 1
            }
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: root.radius
        color: root.__pressed ? root.buttonPressedColor : root.__hovered ? root.buttonHoveredColor : root.backgroundColor
        border.width: root.visualFocus ? 1 : 0
        border.color: Gui.Theme.palette.textColor
    }

    HoverHandler {
        cursorShape: root.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
