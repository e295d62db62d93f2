// The family's colours over the toolkit's roles.
import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui

Gui.Palette {
    borderColor: Qt.darker(baseColor, 1.07)

    property color alternateBaseLightColor: Base.Graphics.mergeColors(textColor, baseColor, 0.0196)
    property color alternateTextColorWithAlpha: Base.Graphics.setAlpha(systemPalette.windowText, 0.68)
    property color delimiterInvertedColor: "#FFF"
    property color overlayTextColor: "#FFF"
    property color overlayWindowColor: Qt.rgba(0, 0, 0, 0.65)
    property color statusTextColor: "#7F7F7F"
    property color statusTextShadeColor: "#F6F6F6"
    property color dangerColor: "#ff2b00"
    property color successColor: "#4bc70c"
    property color warningColor: "#ffcb00"
}
