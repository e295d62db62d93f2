// The family's theme: its palette and the toolkit's text sizes plus four.
import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui

QtObject {
    property Palette palette: Palette {}
    property Gui.TextMetrics textMetrics: Gui.TextMetrics {
        property int titlePixelSize: pixelSize + 2 + pixelSizeCorrection
        property int smallPixelSize: pixelSize - 3 + pixelSizeCorrection
        property int statusPixelSize: Base.Platform.isMac() ? pixelSize - 4 : pixelSize - 2
        property int smallerPixelSize: pixelSize - 4 + pixelSizeCorrection
    }
}
