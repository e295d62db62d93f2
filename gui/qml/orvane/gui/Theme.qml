// The window's theme: one per engine, so one per window. A window whose root
// context carries "themeContext" (the product theme) takes its roles.
pragma Singleton
import QtQuick 2.15
// Qualified: QtQuick has a TextMetrics type of its own.
import orvane.gui 1.0 as Gui

QtObject {
    property Gui.Palette palette: Gui.Palette {}
    property Gui.TextMetrics textMetrics: Gui.TextMetrics {}

    Component.onCompleted: {
        if (typeof themeContext !== "undefined" && themeContext) {
            palette = themeContext.palette
            textMetrics = themeContext.textMetrics
        }
    }
}
