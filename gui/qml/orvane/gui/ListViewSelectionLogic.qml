// Keyboard and mouse selection for a ListView.
import QtQuick 2.15
import orvane.base 1.0 as Base

QtObject {
    id: root

    required property ListView listView
    required property var selectionModel
    property var listModel: selectionModel ? selectionModel.model : null

    function __index(row) { return listModel.index(row, 0) }

    function selectItemAt(index, selectionMode) {
        selectionModel.setCurrentIndex(__index(index), selectionMode === undefined
                                       ? Base.NotifySelectionModel.ClearAndSelect : selectionMode)
    }

    function selectCurrent() {
        selectItemAt(listView.currentIndex)
    }

    function moveSelection(index, modifiers) {
        listView.currentIndex = index
        if (modifiers & Qt.ShiftModifier) {
            selectionModel.selectFromCurrent(__index(index), Base.NotifySelectionModel.Select)
            selectItemAt(index, Base.NotifySelectionModel.Select)
        } else if (!(modifiers & Qt.ControlModifier)) {
            selectItemAt(index, Base.NotifySelectionModel.ClearAndSelect)
        }
    }

    function processKey(event) {
        var count = listView.count
        if (count === 0)
            return
        if (event.matches(StandardKey.SelectAll)) {
            selectionModel.selectAll()
            event.accepted = true
            return
        }
        var current = listView.currentIndex
        switch (event.key) {
        case Qt.Key_Up: moveSelection(Math.max(0, current - 1), event.modifiers); break
        case Qt.Key_Down: moveSelection(Math.min(count - 1, current + 1), event.modifiers); break
        case Qt.Key_Home: moveSelection(0, event.modifiers); break
        case Qt.Key_End: moveSelection(count - 1, event.modifiers); break
        case Qt.Key_Space:
            if (!(event.modifiers & Qt.ControlModifier) || current < 0)
                return
            selectionModel.select(__index(current), Base.NotifySelectionModel.Toggle)
            break
        default:
            return
        }
        event.accepted = true
    }

    function processItemClicked(mouse, index) {
        if (mouse.button === Qt.RightButton && mouse.modifiers === Qt.NoModifier) {
            if (!selectionModel.isSelected(__index(index)))
                selectItemAt(index)
        } else if (mouse.modifiers & Qt.ShiftModifier) {
            selectionModel.selectFromCurrent(__index(index), Base.NotifySelectionModel.Select)
            selectItemAt(index, Base.NotifySelectionModel.Select)
        } else if (mouse.modifiers & Qt.ControlModifier) {
            selectItemAt(index, Base.NotifySelectionModel.Toggle)
        } else {
            selectItemAt(index)
        }
        listView.currentIndex = index
        listView.forceActiveFocus()
    }

    function processViewClicked(mouse) {
        if (mouse.button !== Qt.RightButton && mouse.modifiers === Qt.NoModifier)
            selectionModel.clearSelection()
        listView.forceActiveFocus()
    }
}
