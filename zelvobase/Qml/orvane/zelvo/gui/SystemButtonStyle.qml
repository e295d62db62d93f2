// Style of SystemButton: the platform's own button drawing under the icon
// and text.
import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls.Styles 1.4
import QtQuick.Controls.Private 1.0 as Private
import orvane.base 1.0 as Base

ButtonStyle {
    padding { left: 6; right: 6; top: Base.Platform.isMac() ? 3 : 5; bottom: Base.Platform.isMac() ? 4 : 5 }

    background: Private.StyleItem {
        elementType: control.type === "toolbutton" || control.type === "button" ? control.type
                   : (Base.Platform.isMac() ? "toolbutton" : "button")
        on: control.checkable && control.checked
        sunken: control.pressed
        raised: control.hovered && !control.checked
        hover: control.hovered
        opacity: control.pressed ? control.pressedOpacity
               : control.hovered ? control.hoveredOpacity : control.normalOpacity
    }

    label: Column {
        spacing: 2

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: control.currentIconSource
            width: implicitWidth / Screen.devicePixelRatio
            height: implicitHeight / Screen.devicePixelRatio
            opacity: control.enabled ? 1 : 0.5
            visible: source.toString().length > 0
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: control.text
            font: control.textFont
            color: control.textColor
            visible: text.length > 0
        }
    }
}
