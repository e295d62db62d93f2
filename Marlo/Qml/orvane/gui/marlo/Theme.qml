// The kit's theme: registered as "themeContext", so the toolkit's Theme
// singleton serves these roles in every window. Products derive their own.
import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

QtObject {
    property Marlo.Palette palette: Marlo.Palette {}
    property Gui.TextMetrics textMetrics: Gui.TextMetrics {
        readonly property bool isMac: Base.Platform.isMac()
        pixelSize: 8
        property int titlePixelSize: pixelSize + 2 + pixelSizeCorrection
        property int smallPixelSize: pixelSize - 3 + pixelSizeCorrection
        property int statusPixelSize: pixelSize - (isMac ? 4 : 2)
        property int smallerPixelSize: pixelSize - 4 + pixelSizeCorrection
    }
}
