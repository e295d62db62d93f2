// A titled slider with a field for typing the value.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Item {
    id: root

    property string title
    property alias from: slider.from
    property alias to: slider.to
    property alias stepSize: slider.stepSize
    property alias value: slider.value
    required property real targetValue
    property int precision: 0
    property real fieldWidth: 78
    property real fieldHeight: 40
    readonly property alias slider: slider
    readonly property alias field: field

    function __show(v) { return Number(Math.round(v * 100) / 100).toLocaleString(Qt.locale(), "f", root.precision) }

    implicitWidth: 400
    implicitHeight: titleLabel.implicitHeight + 13 + Math.max(slider.implicitHeight, fieldHeight)
    value: targetValue

    Label {
        id: titleLabel
        text: root.title
    }
    Slider {
        id: slider
        anchors { left: parent.left; right: field.left; rightMargin: 15; top: titleLabel.bottom; topMargin: 13 }
    }
    TextField {
        id: field
        anchors { right: parent.right; verticalCenter: slider.verticalCenter }
        width: root.fieldWidth
        height: root.fieldHeight
        text: root.__show(slider.value)
        onEditingFinished: {
            var typed = NaN
            try {
                typed = Number.fromLocaleString(Qt.locale(), text)
            } catch (error) {
                // Not a number: the value stays.
            }
            if (!isNaN(typed))
                slider.value = Math.max(slider.from, Math.min(slider.to, typed))
            text = Qt.binding(function() { return root.__show(slider.value) })
        }
    }
}
