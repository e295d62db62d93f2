import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.RadioButton {
    id: root
    property string description
    implicitWidth: indicator.width + 8 + Math.max(label.implicitWidth, descriptionLabel.implicitWidth)
    implicitHeight: Math.max(20, label.implicitHeight + (descriptionLabel.visible ? descriptionLabel.implicitHeight + 2 : 0))
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    opacity: enabled ? 1 : Gui.Theme.palette.disabledOpacity

    indicator: Rectangle {
        width: 20
        height: 20
        radius: 10
        color: "transparent"
        border.width: 1.5
        border.color: Gui.Theme.palette.darkTheme ? "white" : "black"
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            visible: root.checked
            color: parent.border.color
        }
    }
    contentItem: Column {
        leftPadding: 28
        Label { id: label; text: root.text; font: root.font }
        Label {
            id: descriptionLabel
            visible: root.description.length > 0
            text: root.description
            color: Gui.Theme.palette.textSecondaryColor
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
