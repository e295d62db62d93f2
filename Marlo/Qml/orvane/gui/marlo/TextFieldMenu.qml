// Edit menu of a text field; every action gives the focus back to it.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

Menu {
    id: root
    property var textField: null

    function __run(action) {
        if (!textField)
            return
        action()
        textField.forceActiveFocus()
    }

    QQC2.Action { text: qsTr("Undo"); enabled: root.textField && root.textField.canUndo; onTriggered: root.__run(function() { root.textField.undo() }) }
    QQC2.Action { text: qsTr("Redo"); enabled: root.textField && root.textField.canRedo; onTriggered: root.__run(function() { root.textField.redo() }) }
    MenuSeparator {}
    QQC2.Action { text: qsTr("Cut"); enabled: root.textField && root.textField.selectedText.length > 0 && root.textField.echoMode === TextInput.Normal; onTriggered: root.__run(function() { root.textField.cut() }) }
    QQC2.Action { text: qsTr("Copy"); enabled: root.textField && root.textField.selectedText.length > 0 && root.textField.echoMode === TextInput.Normal; onTriggered: root.__run(function() { root.textField.copy() }) }
    QQC2.Action { text: qsTr("Paste"); enabled: root.textField && root.textField.canPaste; onTriggered: root.__run(function() { root.textField.paste() }) }
    MenuSeparator {}
    QQC2.Action { text: qsTr("Select All"); enabled: root.textField && root.textField.text.length > 0; onTriggered: root.__run(function() { root.textField.selectAll() }) }
}
