// Clickable tinted icon (version 1.0).
import QtQuick 2.15

Item {
    id: root

    property url iconSource
    property color normalColor: "#000000"
    property color hoveredColor: "#116cd6"
    property color pressedColor
    property bool __pressedColorSet: false
    property alias cursorShape: mouseArea.cursorShape
    property alias propagateComposedEvents: mouseArea.propagateComposedEvents
    readonly property alias containsMouse: mouseArea.containsMouse
    readonly property alias containsPress: mouseArea.containsPress

    signal clicked(var mouse)

    onPressedColorChanged: __pressedColorSet = true
    clip: true
    opacity: (!enabled || (mouseArea.pressed && !__pressedColorSet)) ? 0.5 : 1
    implicitWidth: icon.implicitWidth
    implicitHeight: icon.implicitHeight

    ColoredImage {
        id: icon
        anchors.centerIn: parent
        source: root.iconSource
        color: (mouseArea.pressed && root.__pressedColorSet) ? root.pressedColor
             : mouseArea.containsMouse ? root.hoveredColor : root.normalColor
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.clicked(mouse)
            if (propagateComposedEvents)
                mouse.accepted = false
        }
    }
}
