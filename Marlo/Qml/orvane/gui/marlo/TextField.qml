// The kit's text field: border, hover and focus looks, an error state and a
// loading spinner.
import QtQuick 2.15
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

Gui.TextField {
    id: root

    readonly property bool error: contentState === Gui.TextFieldStates.ErrorState
    property bool stateHandlerVisible: contentState === Gui.TextFieldStates.LoadingState

    implicitWidth: 400
    implicitHeight: 40
    leftPadding: 12
    rightPadding: stateHandlerVisible ? 44 : 12
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    placeholderPixelSize: Gui.Theme.textMetrics.h2PixelSize
    placeholderTextOpacity: activeFocus ? Gui.Theme.palette.disabledOpacity : 1
    menu: Marlo.TextFieldMenu { textField: root }

    background: Rectangle {
        radius: 2
        color: !root.enabled ? Gui.Theme.palette.disabledColor
             : root.error ? "transparent"
             : (root.hovered || root.activeFocus) ? Gui.Theme.palette.hoveredColor : Gui.Theme.palette.lightBaseColor
        border.width: 1
        border.color: root.error ? Gui.Theme.palette.errorColor : Gui.Theme.palette.borderColor
    }

    Marlo.StateHandler {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: root.stateHandlerVisible
        contentState: root.stateHandlerVisible ? Marlo.StateHandler.LoadingState : Marlo.StateHandler.DefaultState
    }
}
