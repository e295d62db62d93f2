import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.Slider {
    id: root
    implicitWidth: 200
    implicitHeight: 16
    opacity: enabled ? 1 : Gui.Theme.palette.disabledOpacity

    background: Rectangle {
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        width: root.availableWidth
        height: 2
        color: Gui.Theme.palette.grayBaseColor
        Rectangle {
            width: root.visualPosition * parent.width
            height: parent.height
            color: Gui.Theme.palette.primaryColor
        }
    }
    handle: Rectangle {
        x: root.leftPadding + root.visualPosition * (root.availableWidth - width)
        y: root.topPadding + (root.availableHeight - height) / 2
        width: 12
        height: 12
        radius: 6
        color: Gui.Theme.palette.primaryColor
    }
    HoverHandler { cursorShape: root.pressed ? Qt.ClosedHandCursor : Qt.ArrowCursor }
}
