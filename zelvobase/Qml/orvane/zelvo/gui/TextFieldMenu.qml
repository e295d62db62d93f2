// Context menu of a text field.
import QtQuick 2.15
import QtQuick.Controls 1.4 as QQC1

QQC1.Menu {
    id: root

    property var textField: null
    readonly property bool __hasSelection: !!textField && textField.selectedText.length > 0

    QQC1.MenuItem { text: qsTr("Undo"); enabled: !!root.textField && root.textField.canUndo; onTriggered: root.textField.undo() }
    QQC1.MenuItem { text: qsTr("Redo"); enabled: !!root.textField && root.textField.canRedo; onTriggered: root.textField.redo() }
    QQC1.MenuSeparator {}
    QQC1.MenuItem {
        text: qsTr("Cut")
        enabled: root.__hasSelection && !root.textField.readOnly
        onTriggered: root.textField.cut()
    }
    QQC1.MenuItem { text: qsTr("Copy"); enabled: root.__hasSelection; onTriggered: root.textField.copy() }
    QQC1.MenuItem { text: qsTr("Paste"); enabled: !!root.textField && root.textField.canPaste; onTriggered: root.textField.paste() }
    QQC1.MenuSeparator {}
    QQC1.MenuItem { text: qsTr("Select All"); enabled: !!root.textField; onTriggered: root.textField.selectAll() }
}
