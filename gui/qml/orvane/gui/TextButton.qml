// Text button with an optional tinted icon.
import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0

T.Button {
    id: root

    property url iconSource
    property color color: Theme.palette.textSecondaryColor
    property color hoveredColor: Theme.palette.textColor
    property color pressedColor: Theme.palette.textColor
    property bool uppercase: true
    property real lineHeight: 1
    property int lineHeightMode: Text.ProportionalHeight
    property int cursorShape: Qt.PointingHandCursor
    readonly property color __currentColor: pressed ? pressedColor : hovered ? hoveredColor : color

    hoverEnabled: true
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    padding: 0
    onHoveredChanged: hovered ? GlobalCursorShape.setGlobalCursorShape(cursorShape) : GlobalCursorShape.restoreCursorShape()
    // Every override set while hovered is taken back, also when destroyed.
    Component.onDestruction: if (hovered) GlobalCursorShape.restoreCursorShape()

    contentItem: Row {
        spacing: root.uppercase ? 6 : 8
        opacity: root.enabled ? 1 : Theme.palette.disabledOpacity

        ColoredImage {
            anchors.verticalCenter: parent.verticalCenter
            source: root.iconSource
            visible: root.iconSource.toString().length > 0
            color: root.__currentColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.__currentColor
            elide: Text.ElideRight
            font.capitalization: root.uppercase ? Font.AllUppercase : Font.MixedCase
            font.letterSpacing: root.uppercase ? 0.6 : 0.5
            font.pixelSize: root.uppercase ? Theme.textMetrics.h4PixelSize : Theme.textMetrics.pixelSize
            font.weight: Theme.textMetrics.fontWeightMedium
            lineHeight: root.lineHeight
            lineHeightMode: root.lineHeightMode
        }
    }

    background: Item {}
}
