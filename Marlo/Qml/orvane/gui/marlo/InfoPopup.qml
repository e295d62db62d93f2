// A description with optional cancel and primary actions.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.gui 1.0 as Gui

Popup {
    id: root

    property string description
    property QQC2.Action cancelAction: null
    property QQC2.Action primaryAction: null
    property bool closeCondition: true
    readonly property bool __both: !!cancelAction && !!primaryAction

    onActiveFocusChanged: {
        if (activeFocus || !visible)
            return
        if (closeCondition) {
            if (cancelAction)
                cancelAction.trigger()
        } else {
            forceActiveFocus()
        }
    }
    closePolicy: Gui.Popup.ClosePolicies.CloseOnlyOnButton

    contentItem: Item {
        implicitWidth: root.__both ? 256 : Math.min(measure.implicitWidth + 32, 250)
        implicitHeight: column.implicitHeight
        Column {
            id: column
            width: parent.width
            padding: 16
            spacing: 12
            Label {
                id: text
                width: column.width - 32
                text: root.description
                wrapMode: Text.Wrap
                color: Gui.Theme.palette.popupTextColor
                Text { id: measure; visible: false; text: root.description; font: text.font }
            }
            Row {
                spacing: 8
                visible: !!root.cancelAction || !!root.primaryAction
                SecondaryButton { visible: !!root.cancelAction; action: root.cancelAction }
                PrimaryButton { visible: !!root.primaryAction; action: root.primaryAction }
            }
        }
    }
}
