import QtQuick 2.15
import orvane.gui 1.0 as Gui

PrimaryButton {
    backgroundColor: "transparent"
    buttonHoveredColor: Gui.Theme.palette.listHoveredColor
    buttonPressedColor: Gui.Theme.palette.listPressedColor
    textColor: Gui.Theme.palette.primaryColor
    textPressedOpacity: Gui.Theme.palette.iconOpacity
}
