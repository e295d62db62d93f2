// The window's theme: one per engine, so one per window. A window whose root
// context carries "themeContext" (the product theme) takes its roles.
pragma Singleton
import QtQuick 2.15

QtObject {
    property Palette palette: Palette {}
    property TextMetrics textMetrics: TextMetrics {}

    Component.onCompleted: {
        if (typeof themeContext !== "undefined" && themeContext) {
            palette = themeContext.palette
            textMetrics = themeContext.textMetrics
        }
    }
}
