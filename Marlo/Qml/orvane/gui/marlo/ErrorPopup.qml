// A description with an optional text action and a primary action.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.gui 1.0 as Gui

Popup {
    id: root

    property string description
    property QQC2.Action secondaryAction: null
    property QQC2.Action primaryAction: null
    readonly property bool __both: !!secondaryAction && !!primaryAction

    contentItem: Item {
        implicitWidth: root.__both ? 350 : Math.min(measure.implicitWidth + 32, 250)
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
                visible: !!root.secondaryAction || !!root.primaryAction
                TextButton { visible: !!root.secondaryAction; action: root.secondaryAction
                             color: Gui.Theme.palette.primaryColor }
                PrimaryButton { visible: !!root.primaryAction; action: root.primaryAction }
            }
        }
    }
}
