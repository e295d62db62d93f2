// Keyboard and mouse selection for list or grid item views.
import QtQuick 2.15
import orvane.base 1.0 as Base

QtObject {
    id: root

    property Item itemView
    property Item flickable: itemView
    property real itemWidth: 30
    property real itemHeight: 30
    property real itemSpacing: 0
    property var itemModel
    property var selectionModel
    property bool multiselect: false
    property bool grid: false
    property bool spacingInTheRowEnd: true
    property bool multiselectAlternativeMode: false

    readonly property int itemsPerRow: {
        if (!grid || !itemView)
            return 1
        var count = itemView.width / (itemWidth + itemSpacing)
        return Math.max(1, spacingInTheRowEnd ? Math.floor(count) : Math.ceil(count))
    }

    function __index(row) { return itemModel.index(row, 0) }
    function __rowCount() { return itemModel ? itemModel.rowCount() : 0 }
    function __setCurrent(row, mode) { selectionModel.setCurrentIndex(__index(row), mode) }

    function processItemClick(mouse, index) {
        var shift = mouse.modifiers & Qt.ShiftModifier
        var ctrl = mouse.modifiers & Qt.ControlModifier
        if (mouse.button === Qt.RightButton && mouse.modifiers === Qt.NoModifier) {
            if (multiselect && multiselectAlternativeMode)
                __setCurrent(index, Base.NotifySelectionModel.Select)
            else if (!selectionModel.isSelected(__index(index)))
                __setCurrent(index, Base.NotifySelectionModel.ClearAndSelect)
        } else if (shift && multiselect) {
            selectionModel.selectFromCurrent(__index(index), multiselectAlternativeMode
                                             ? Base.NotifySelectionModel.Select
                                             : Base.NotifySelectionModel.ClearAndSelect)
        } else if (multiselect && (multiselectAlternativeMode || ctrl)) {
            __setCurrent(index, Base.NotifySelectionModel.Toggle)
        } else {
            __setCurrent(index, Base.NotifySelectionModel.ClearAndSelect)
        }
        itemView.forceActiveFocus()
    }

    function processViewClick(mouse) {
        if (multiselect && !multiselectAlternativeMode && mouse.button !== Qt.RightButton
                && mouse.modifiers === Qt.NoModifier)
            selectionModel.clearSelection()
        itemView.forceActiveFocus()
    }

    function __scrollToRow(row) {
        if (!flickable || flickable.contentY === undefined)
            return
        var offset = flickable === itemView ? 0 : itemView.mapToItem(flickable.contentItem, 0, 0).y
        var top = offset + row * (itemHeight + itemSpacing)
        var bottom = top + itemHeight
        if (top < flickable.contentY)
            flickable.contentY = top
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = bottom - flickable.height
    }

    function processKeyPress(event) {
        var count = __rowCount()
        if (!selectionModel || count === 0)
            return
        if (multiselect && event.matches(StandardKey.SelectAll)) {
            selectionModel.selectAll()
            event.accepted = true
            return
        }
        event.accepted = true
        var current = selectionModel.currentIndex.valid ? selectionModel.currentIndex.row : 0
        var perRow = itemsPerRow
        var target = current
        switch (event.key) {
        case Qt.Key_PageUp:
        case Qt.Key_PageDown: {
            var rows = Math.floor(itemView.height * perRow / (itemHeight + itemSpacing))
            target = current + (event.key === Qt.Key_PageUp ? -rows : rows)
            break
        }
        case Qt.Key_Up: target = current - perRow; break
        case Qt.Key_Down: target = current + perRow; break
        case Qt.Key_Left: if (grid) target = current - 1; break
        case Qt.Key_Right: if (grid) target = current + 1; break
        case Qt.Key_Home: target = 0; break
        case Qt.Key_End: target = count - 1; break
        case Qt.Key_Space:
            if (multiselect && multiselectAlternativeMode)
                selectionModel.select(__index(current), Base.NotifySelectionModel.Toggle)
            itemView.forceActiveFocus()
            return
        default:
            event.accepted = false
            return
        }
        target = Math.max(0, Math.min(count - 1, target))
        var shift = event.modifiers & Qt.ShiftModifier
        var ctrl = event.modifiers & Qt.ControlModifier
        if (shift && multiselect) {
            selectionModel.selectFromCurrent(__index(target), Base.NotifySelectionModel.Select)
            __setCurrent(target, Base.NotifySelectionModel.Select)
        } else if (ctrl && multiselect) {
            __setCurrent(target, Base.NotifySelectionModel.Select)
        } else if (multiselect && multiselectAlternativeMode) {
            __setCurrent(target, Base.NotifySelectionModel.NoUpdate)
        } else {
            __setCurrent(target, Base.NotifySelectionModel.ClearAndSelect)
        }
        __scrollToRow(Math.floor(target / perRow))
        itemView.forceActiveFocus()
    }
}
