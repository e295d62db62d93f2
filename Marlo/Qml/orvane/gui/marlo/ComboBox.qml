import QtQuick 2.15
import orvane.gui 1.0 as Gui

Gui.ComboBox {
    id: root
    implicitWidth: 200
    implicitHeight: 40
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    contentHorizontalPadding: 12
    indicatorSource: popup.visible ? "qrc:/image/arrow-up.png" : "qrc:/image/arrow-down.png"

    background: Rectangle {
        radius: 2
        color: root.pressed ? Gui.Theme.palette.grayBaseColor
             : (root.hovered || root.popup.visible) ? Gui.Theme.palette.hoveredColor : Gui.Theme.palette.lightBaseColor
        border.width: (root.hovered || root.popup.visible || root.pressed) ? 0 : 1
        border.color: Gui.Theme.palette.borderColor
    }
}
