import QtQuick 2.15
import orvane.gui 1.0 as Gui

Gui.TextField {
    id: root
    signal cleared()
    implicitWidth: 532
    implicitHeight: 40
    leftPadding: 40
    rightPadding: 40
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    placeholderPixelSize: Gui.Theme.textMetrics.h2PixelSize
    background: Rectangle { radius: 2; color: Gui.Theme.palette.lightGrayBaseColor }
    Gui.ColoredImage {
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        width: 20
        height: 20
        source: "qrc:/image/search.png"
        color: Gui.Theme.palette.textSecondaryColor
        visible: root.contentState !== Gui.TextFieldStates.LoadingState
    }
    Spinner {
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        visible: root.contentState === Gui.TextFieldStates.LoadingState
    }
    IconButton {
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        visible: root.text.length > 0
        iconSource: "qrc:/image/cross.png"
        iconWidth: 16
        iconHeight: 16
        tooltipText: qsTr("Clear")
        onClicked: {
            root.clear()
            root.cleared()
        }
    }
}
