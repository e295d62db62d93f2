// Text with the fixed line height of its size: h0 to h4 take theirs, any
// other size the h2 one.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Gui.Label {
    readonly property var __metrics: Gui.Theme.textMetrics
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    lineHeightMode: Text.FixedHeight
    lineHeight: {
        var size = font.pixelSize
        if (size === __metrics.h0PixelSize) return __metrics.h0LineHeight
        if (size === __metrics.h1PixelSize) return __metrics.h1LineHeight
        if (size === __metrics.h3PixelSize) return __metrics.h3LineHeight
        if (size === __metrics.h4PixelSize) return __metrics.h4LineHeight
        return __metrics.h2LineHeight
    }
}
