import QtQuick 2.15
import orvane.gui 1.0 as Gui

Gui.TextButton {
    uppercase: false
    font.weight: Font.Normal
    font.pixelSize: Gui.Theme.textMetrics.h3PixelSize
    lineHeight: Gui.Theme.textMetrics.h3LineHeight
    lineHeightMode: Text.FixedHeight
}
