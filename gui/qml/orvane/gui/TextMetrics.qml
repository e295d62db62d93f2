// Text size roles of the toolkit.
import QtQuick 2.15
import orvane.base 1.0 as Base

QtObject {
    readonly property bool __isMac: Base.Platform.isMac()
    property FontMetrics __fontMetrics: FontMetrics { font: Qt.application.font }

    property int pixelSize: __isMac ? __fontMetrics.font.pixelSize : 8
    property int pixelSizeCorrection: __isMac ? 0 : 1
    property int h0PixelSize: pixelSize + 20
    property int h1PixelSize: pixelSize + 10
    property int h2PixelSize: pixelSize + 6
    property int h3PixelSize: pixelSize + 4
    property int h4PixelSize: h2PixelSize
    property int h5PixelSize: pixelSize + 2
    property int h0LineHeight: 38
    property int h1LineHeight: 24
    property int h2LineHeight: 20
    property int h3LineHeight: h2LineHeight
    property int h4LineHeight: h2LineHeight
    property int h5LineHeight: 10
    property real letterSpacing: __fontMetrics.advanceWidth("W") - __fontMetrics.tightBoundingRect("W").width
    property real textHeight: __fontMetrics.tightBoundingRect("W").height
    property int fontWeightMedium: Base.Platform.isWindows() ? Font.DemiBold : Font.Medium
}
