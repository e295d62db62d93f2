import QtQuick 2.15
import orvane.gui 1.0 as Gui

Item {
    id: root
    property bool checked: false
    signal clicked()

    implicitWidth: 20
    implicitHeight: 20

    Image {
        anchors.fill: parent
        visible: root.enabled
        source: root.checked ? "qrc:/image/checkbox-checked.png" : "qrc:/image/checkbox.png"
    }
    Gui.ColoredImage {
        anchors.fill: parent
        visible: !root.enabled
        source: "qrc:/image/locked.png"
        color: Gui.Theme.palette.textColor
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.checked = !root.checked
            root.clicked()
        }
    }
}
