// Classic vertical scroll bar with arrow buttons for a Flickable.
import QtQuick 2.15

Item {
    id: root

    property Flickable flickable
    property real handleSize: 20
    readonly property real __borderWidth: 1
    readonly property real __maxContentY: flickable ? Math.max(0, flickable.contentHeight - flickable.height) : 0
    readonly property real __ratio: flickable ? flickable.visibleArea.heightRatio : 1

    function __scrollTo(y) {
        flickable.contentY = Math.max(0, Math.min(y, __maxContentY))
    }
    function scrollUp() { __scrollTo(flickable.contentY - flickable.height / 4) }
    function scrollDown() { __scrollTo(flickable.contentY + flickable.height / 4) }

    visible: flickable !== null && __ratio < 1
    width: handleSize + 2 * (__borderWidth + 1)

    Rectangle {
        anchors.fill: parent
        color: "grey"
        opacity: 0.85
        radius: 2
        border.color: "darkgrey"
        border.width: root.__borderWidth
    }

    MouseArea {
        id: upArea
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 1 }
        height: root.handleSize
        onClicked: root.scrollUp()
        Text { anchors.centerIn: parent; text: "V"; rotation: 180; color: upArea.pressed ? "blue" : "black" }
    }

    MouseArea {
        id: downArea
        anchors { bottom: parent.bottom; left: parent.left; right: parent.right; margins: 1 }
        height: root.handleSize
        onClicked: root.scrollDown()
        Text { anchors.centerIn: parent; text: "V"; color: downArea.pressed ? "blue" : "black" }
    }

    MouseArea {
        id: groove
        anchors { top: upArea.bottom; bottom: downArea.top; left: parent.left; right: parent.right; margins: 1 }
        // A click in the groove jumps to the proportional position.
        onPressed: root.__scrollTo((mouse.y - handle.height / 2) / Math.max(1, height - handle.height)
                                   * root.__maxContentY)

        Rectangle {
            id: handle
            width: parent.width
            height: Math.max(20, groove.height * root.__ratio)
            color: handleArea.pressed || groove.pressed ? "blue" : "black"
            opacity: root.flickable && root.flickable.moving ? 0.65 : 0.35
            Behavior on opacity { NumberAnimation { duration: 150 } }

            Binding on y {
                when: !handleArea.drag.active
                value: root.__maxContentY > 0
                       ? root.flickable.contentY / root.__maxContentY * (groove.height - handle.height) : 0
            }
            onYChanged: {
                if (handleArea.drag.active)
                    root.__scrollTo(y / Math.max(1, groove.height - height) * root.__maxContentY)
            }

            MouseArea {
                id: handleArea
                anchors.fill: parent
                drag.target: handle
                drag.axis: Drag.YAxis
                drag.minimumY: 0
                drag.maximumY: groove.height - handle.height
            }
        }
    }
}
