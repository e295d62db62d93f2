// A native-looking tool or push button with its icon over its text.
import QtQuick 2.15
import QtQuick.Controls 1.4 as QQC1

QQC1.Button {
    id: root

    // "toolbutton" or "button"; anything else takes the platform's choice.
    property string type: ""
    property real normalOpacity: 0.25
    property real hoveredOpacity: 1.0
    property real pressedOpacity: 1.0
    property url hoveredIconSource
    property url pressedIconSource
    property font textFont: Qt.application.font
    property color textColor: systemPalette.windowText

    readonly property url currentIconSource: pressed && pressedIconSource.toString().length > 0 ? pressedIconSource
        : hovered && hoveredIconSource.toString().length > 0 ? hoveredIconSource : iconSource

    SystemPalette { id: systemPalette; colorGroup: SystemPalette.Active }

    style: SystemButtonStyle {}
}
