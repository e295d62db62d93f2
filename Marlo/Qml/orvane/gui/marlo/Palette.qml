// The kit's colour roles over the toolkit's.
import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui

Gui.Palette {
    textSecondaryColor: mediumGrayBaseColor
    borderColor: grayBaseColor
    listHoveredColor: grayBaseColor
    placeholderColor: grayBaseColor
    delimiterColor: borderColor
    hoveredColor: lightGrayBaseColor
    listPressedColor: darkTheme ? listHoveredColor : mediumGrayBaseColorWithAlpha
    errorColor: redColor
    linkColor: primaryColor
    linkPressedColor: Base.Graphics.softLightBlend(linkColor, darkGrayBaseColor)

    readonly property color buttonHoveredColor:
        Base.Graphics.softLightBlend(primaryColor, Base.Graphics.setAlpha(darkGrayBaseColor, 0.6))
    readonly property color buttonPressedColor: Base.Graphics.softLightBlend(primaryColor, darkGrayBaseColor)
    readonly property color criticalButtonHoveredColor: "#E33F1B"
    readonly property color criticalButtonPressedColor: "#C93818"
    readonly property color popupTextColor: darkTheme ? lightGrayFixedBaseColor : darkGrayBaseColor
    readonly property color baseDarkThemeColor: "#202020"
    readonly property color darkGrayBaseColor: "#50565B"
    readonly property color mediumGrayBaseColor: Base.Graphics.mergeColors(grayBaseColor, textColor, 0.601)
    readonly property color mediumGrayBaseColorWithAlpha: Base.Graphics.setAlpha(mediumGrayBaseColor, 0.4)
    readonly property color grayBaseColor: darkTheme ? "#282828" : Base.Graphics.mergeColors(textColor, baseColor, 0.089)
    readonly property color grayBaseColorWithAlpha: Base.Graphics.setAlpha(grayBaseColor, 0.6)
    readonly property color lightGrayBaseColor: darkTheme ? "#3A3A3A"
                                                          : Base.Graphics.mergeColors(grayBaseColor, baseColor, 0.4)
    readonly property color redColor: "#FC461E"
    readonly property color lightPrimaryColor: Base.Graphics.mergeColors(primaryColor, whiteBaseColor, 0.083)
    readonly property color popupBackgroundColor: darkTheme ? "#2C2C2C" : lightBaseColor
    readonly property color alternateBaseLightColor: Base.Graphics.mergeColors(textColor, baseColor, 0.0196)
    readonly property color alternateTextColorWithAlpha: Base.Graphics.setAlpha(systemPalette.windowText, 0.68)
    readonly property color primaryBadgeDescriptionColor: grayFixedBaseColorWithAlpha
    readonly property color secondaryBadgeDescriptionColor: "#7E7E7E"
    readonly property color criticalBadgeDescriptionColor: "#CFD3D6"
    readonly property color delimiterInvertedColor: "#FFF"
    readonly property color overlayTextColor: "#FFF"
    readonly property color overlayWindowColor: Qt.rgba(0, 0, 0, 0.65)
    readonly property color statusTextColor: "#7F7F7F"
    readonly property color statusTextShadeColor: lightGrayBaseColor
    readonly property color dangerColor: "#ff2b00"
    readonly property color successColor: "#4bc70c"
    readonly property color warningColor: "#ffcb00"
    readonly property color lightTextColor: darkTheme ? Base.Graphics.setAlpha(textColor, 0.6) : mediumGrayBaseColor
    readonly property color controlPanelBadgeTextColor: darkTheme ? Base.Graphics.setAlpha(textColor, 0.5)
                                                                  : mediumGrayBaseColor
    readonly property color notificationsCountBadgeColor: "#F2F3FF"
    readonly property color hoveredLightBaseColor: Base.Graphics.setAlpha(lightBaseColor, 0.6)
    readonly property color pressedLightBaseColor: Base.Graphics.setAlpha(lightBaseColor, 0.4)
    readonly property color selectedItemColor: "#0F73EE"
    readonly property color selectedDelimeterColor: "#A5C3F6"
    readonly property color selectedIconHoveredColor: Base.Graphics.setAlpha(grayBaseColor, 0.2)
    readonly property color selectedIconPressedColor: Base.Graphics.setAlpha(grayBaseColor, 0.3)
    readonly property color hoveredDarkBaseColor: Base.Graphics.setAlpha(mediumGrayBaseColor, 0.65)
}
