// A light button lifted by a shadow (none in the dark theme).
import QtQuick 2.15
import QtGraphicalEffects 1.15
import orvane.gui 1.0 as Gui

PrimaryButton {
    id: root
    property real shadowOffset: pressed ? 0.3 : 2
    property real shadowRadius: pressed ? 0.9 : 4
    readonly property bool __dark: Gui.Theme.palette.darkTheme

    backgroundColor: Gui.Theme.palette.lightBaseColor
    buttonHoveredColor: backgroundColor
    buttonPressedColor: backgroundColor
    textColor: __dark ? "white" : Gui.Theme.palette.textColor
    textHoveredColor: __dark ? Gui.Theme.palette.grayFixedBaseColor : Gui.Theme.palette.alternateTextColorWithAlpha
    textPressedColor: __dark ? Gui.Theme.palette.grayFixedBaseColorWithAlpha : textHoveredColor

    layer.enabled: !__dark
    layer.effect: DropShadow {
        verticalOffset: root.shadowOffset
        radius: root.shadowRadius
        samples: 1 + Math.ceil(root.shadowRadius) * 2
        color: Qt.rgba(0, 0, 0, root.pressed ? 0.10 : 0.13)
    }
}
