// A vertical scroll page with the kit's scroll bar and a fade at the bottom.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

FocusScope {
    id: root

    default property alias content: column.data
    property bool interactive: true
    readonly property alias flickable: flickable

    function positionViewAtBeginning() { flickable.contentY = 0 }

    implicitWidth: 600
    implicitHeight: column.implicitHeight

    Flickable {
        id: flickable
        anchors.fill: parent
        clip: true
        contentHeight: column.implicitHeight
        interactive: root.interactive && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: flickable.width
        }
    }
    ScrollBar {
        flickable: flickable
        anchors.right: parent.right
        height: parent.height
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 60
        visible: flickable.contentHeight > flickable.height
        gradient: Gradient {
            GradientStop { position: 0.48; color: "transparent" }
            GradientStop { position: 1; color: Gui.Theme.palette.lightBaseColor }
        }
    }
}
