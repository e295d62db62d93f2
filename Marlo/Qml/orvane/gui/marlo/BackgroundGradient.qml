// Top gradient of a main view: 37% of the height at the view's minimum size,
// the whole height on a full screen.
import QtQuick 2.15
import QtQuick.Window 2.15
import orvane.gui 1.0 as Gui

Rectangle {
    id: root

    property color upperColor: Gui.Theme.palette.lightPrimaryColor
    property color lowerColor: "transparent"
    property real windowWidth: Window.window ? Window.window.width : width
    property real windowHeight: Window.window ? Window.window.height : height
    property real availableWidth: Screen.desktopAvailableWidth
    property real availableHeight: Screen.desktopAvailableHeight
    property real minWidth: 950
    property real minHeight: 640

    function endFor(size, available, minimum) {
        return available > minimum ? (size - available) * 0.63 / (available - minimum) + 1 : 1
    }
    readonly property real gradientEnd: Math.min(1, Math.max(endFor(windowHeight, availableHeight, minHeight),
                                                             endFor(windowWidth, availableWidth, minWidth)))

    gradient: Gradient {
        GradientStop { position: 0; color: root.upperColor }
        GradientStop { position: root.gradientEnd; color: root.lowerColor }
    }
}
