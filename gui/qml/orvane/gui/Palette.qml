// Colour roles of the toolkit; derived palettes (family, product) override.
import QtQuick 2.15
import orvane.base 1.0 as Base

QtObject {
    id: palette

    readonly property bool __isMac: Base.Platform.isMac()
    property SystemPalette systemPalette: SystemPalette { colorGroup: SystemPalette.Active }

    property color primaryColor: systemPalette.base
    property color baseColor: systemPalette.base
    property color lightBaseColor: systemPalette.base
    property color mutedBaseColor: darkTheme ? baseColor : "#f7f7f8"
    property color alternateBaseColor: __isMac ? Base.Graphics.mergeColors(textColor, baseColor, 0.039)
                                               : systemPalette.alternateBase
    property color windowColor: systemPalette.window
    property color whiteBaseColor: "#FFFFFF"
    property color blackBaseColor: "#000000"
    property color grayFixedBaseColor: "#e9e9e9"
    property color grayFixedBaseColorWithAlpha: Base.Graphics.setAlpha(grayFixedBaseColor, 0.6)
    property color lightGrayFixedBaseColor: "#f6f6f6"
    property color textColor: systemPalette.windowText
    property color textSelectionColor: "#ffffff"
    property color alternateTextColor: Base.Graphics.mergeColors(textColor, baseColor, 0.4)
    property color textSecondaryColor: textColor
    property color highlightedTextColor: __isMac ? "#FFFFFF" : systemPalette.highlightedText
    property color disabledColor: Base.Graphics.mergeColors(lightBaseColor, borderColor, 0.5)
    property color focusColor: hoveredColor
    property color hoveredColor: Base.Graphics.mergeColors(textColor, baseColor, 0.032)
    property color highlightColor: __isMac ? "#3C77D4" : systemPalette.highlight
    property color listHoveredColor: systemPalette.midlight
    property color listPressedColor: systemPalette.midlight
    property color borderColor: systemPalette.midlight
    property color placeholderColor: windowColor
    property color delimiterColor: Base.Graphics.setAlpha(systemPalette.windowText, 0.18)
    property color errorColor: "#FC461E"
    property color fadeLightColor: "#36384A"
    property color linkColor: "#4090db"
    property color linkHoverColor: "#125688"
    property color linkPressedColor: "#9fc7ed"
    property bool darkTheme: !Qt.colorEqual(baseColor, "#ffffff")
    property real disabledOpacity: 0.4
    property real disabledLightOpacity: darkTheme ? disabledOpacity : 0.8
    readonly property real iconOpacity: 0.6
}
