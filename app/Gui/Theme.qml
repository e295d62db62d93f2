import QtQuick 2.15

// The product theme: the palette every view reads through "themeContext".
QtObject {
    readonly property QtObject palette: QtObject {
        readonly property color primaryColor: "#CF222A"
        readonly property string selectionColor: "#F8E6AB"
        readonly property color blackBaseColor: "#000000"
        readonly property string buttonBackgroundColor: Qt.rgba(blackBaseColor.r, blackBaseColor.g,
                                                                blackBaseColor.b, 0.4).toString()
        readonly property color backgroundColor: "#F4F4F4"
        readonly property color textColor: "#222222"
    }
}
