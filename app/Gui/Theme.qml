// The product theme: the design kit's, with the product's primary colour
// and the storyboard's selection and tile-button colours.
import QtQuick 2.15
import orvane.gui.marlo 1.0 as Marlo

Marlo.Theme {
    palette: Marlo.Palette {
        primaryColor: "#CF222A"
        readonly property color selectionColor: "#F8E6AB"
        readonly property color buttonBackgroundColor: Qt.rgba(blackBaseColor.r, blackBaseColor.g, blackBaseColor.b, 0.4)
    }
}
