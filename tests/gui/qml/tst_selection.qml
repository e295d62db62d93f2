import QtQuick 2.15
import QtTest 1.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui
import orvane.test 1.0

// Keyboard and mouse selection of item views.
TestCase {
    id: testCase
    name: "Selection"
    visible: true
    width: 400
    height: 400
    when: windowShown

    SelectionFixture { id: fixture }

    // Four 30-pixel columns, two rows visible.
    Item { id: gridView; width: 120; height: 60; activeFocusOnTab: true }

    Gui.SelectionLogic {
        id: logic
        itemView: gridView
        itemModel: fixture.model
        selectionModel: fixture.selectionModel
    }

    function keyEvent(key, modifiers) {
        return { key: key, modifiers: modifiers === undefined ? Qt.NoModifier : modifiers, accepted: false,
                 matches: function(standardKey) { return false } }
    }

    function start(count, current, grid, multiselect, alternative) {
        fixture.count = count
        logic.grid = grid
        logic.multiselect = multiselect
        logic.multiselectAlternativeMode = alternative
        fixture.selectionModel.clear()
        if (current >= 0)
            fixture.selectionModel.setCurrentIndex(fixture.model.index(current, 0),
                                                   Base.NotifySelectionModel.ClearAndSelect)
    }

    function test_keys_data() {
        return [
            { tag: "grid Down from 2 of 5 is clamped to 4", count: 5, from: 2, key: Qt.Key_Down, to: 4, selected: [4] },
            { tag: "grid Right at the end stays", count: 5, from: 4, key: Qt.Key_Right, to: 4, selected: [4] },
            { tag: "grid Up goes one row back", count: 8, from: 5, key: Qt.Key_Up, to: 1, selected: [1] },
            { tag: "grid Left at the start stays", count: 5, from: 0, key: Qt.Key_Left, to: 0, selected: [0] },
            { tag: "grid Page Down moves a view of items", count: 20, from: 0, key: Qt.Key_PageDown, to: 8, selected: [8] },
            { tag: "grid Page Up is clamped", count: 20, from: 3, key: Qt.Key_PageUp, to: 0, selected: [0] },
            { tag: "End", count: 7, from: 1, key: Qt.Key_End, to: 6, selected: [6] },
            { tag: "Home", count: 7, from: 5, key: Qt.Key_Home, to: 0, selected: [0] },
            { tag: "no current starts at 0", count: 7, from: -1, key: Qt.Key_Right, to: 1, selected: [1] },
            { tag: "list ignores Right", count: 5, from: 2, key: Qt.Key_Right, to: 2, selected: [2], list: true },
            { tag: "list Down is one item", count: 5, from: 2, key: Qt.Key_Down, to: 3, selected: [3], list: true },
            { tag: "Shift+Down with multiselect selects the range", count: 8, from: 1, key: Qt.Key_Down,
              modifiers: Qt.ShiftModifier, multi: true, to: 5, selected: [1, 2, 3, 4, 5] },
            { tag: "Shift+Down without multiselect moves", count: 8, from: 1, key: Qt.Key_Down,
              modifiers: Qt.ShiftModifier, to: 5, selected: [5] },
            { tag: "Ctrl+Right with multiselect adds", count: 8, from: 1, key: Qt.Key_Right,
              modifiers: Qt.ControlModifier, multi: true, to: 2, selected: [1, 2] },
            { tag: "alternative mode moves without selecting", count: 8, from: 1, key: Qt.Key_Right,
              multi: true, alternative: true, to: 2, selected: [1] },
        ]
    }

    function test_keys(data) {
        start(data.count, data.from, !data.list, !!data.multi, !!data.alternative)
        var event = keyEvent(data.key, data.modifiers)
        logic.processKeyPress(event)
        verify(event.accepted)
        compare(fixture.currentRow(), data.to)
        compare(fixture.selectedRows(), data.selected)
        verify(gridView.activeFocus)
    }

    function test_space_toggles_only_in_alternative_mode() {
        start(5, 2, true, true, true)
        logic.processKeyPress(keyEvent(Qt.Key_Space))
        compare(fixture.selectedRows(), [])
        logic.processKeyPress(keyEvent(Qt.Key_Space))
        compare(fixture.selectedRows(), [2])
    }

    function test_select_all_and_empty_model() {
        start(4, 0, true, true, false)
        var selectAll = keyEvent(Qt.Key_A, Qt.ControlModifier)
        selectAll.matches = function(standardKey) { return standardKey === StandardKey.SelectAll }
        logic.processKeyPress(selectAll)
        compare(fixture.selectedRows(), [0, 1, 2, 3])

        start(0, -1, true, false, false)
        var event = keyEvent(Qt.Key_Down)
        logic.processKeyPress(event)
        verify(!event.accepted)
    }

    function test_clicks_data() {
        return [
            { tag: "plain click selects only it", from: 1, index: 3, selected: [3], current: 3 },
            { tag: "Ctrl click with multiselect toggles", from: 1, index: 3, modifiers: Qt.ControlModifier,
              multi: true, selected: [1, 3], current: 3 },
            { tag: "Ctrl click without multiselect selects only it", from: 1, index: 3,
              modifiers: Qt.ControlModifier, selected: [3], current: 3 },
            { tag: "Shift click with multiselect selects the range", from: 1, index: 4,
              modifiers: Qt.ShiftModifier, multi: true, selected: [1, 2, 3, 4], current: 1 },
            { tag: "alternative mode click toggles", from: 1, index: 1, multi: true, alternative: true,
              selected: [], current: 1 },
            { tag: "right click on an unselected item selects it", from: 1, index: 2,
              button: Qt.RightButton, multi: true, selected: [2], current: 2 },
            { tag: "right click on a selected item keeps the selection", from: 1, index: 1,
              button: Qt.RightButton, multi: true, selected: [1], current: 1 },
        ]
    }

    function test_clicks(data) {
        start(6, data.from, true, !!data.multi, !!data.alternative)
        logic.processItemClick({ button: data.button === undefined ? Qt.LeftButton : data.button,
                                 modifiers: data.modifiers === undefined ? Qt.NoModifier : data.modifiers },
                               data.index)
        compare(fixture.selectedRows(), data.selected)
        compare(fixture.currentRow(), data.current)
    }

    function test_view_click_clears_only_plain_multiselect() {
        start(6, 2, true, true, false)
        logic.processViewClick({ button: Qt.LeftButton, modifiers: Qt.ShiftModifier })
        compare(fixture.selectedRows(), [2])
        logic.processViewClick({ button: Qt.LeftButton, modifiers: Qt.NoModifier })
        compare(fixture.selectedRows(), [])
    }

    // ListViewSelectionLogic over a real ListView.
    SelectionFixture { id: listFixture; count: 5 }

    ListView {
        id: listView
        y: 100
        width: 100
        height: 100
        model: listFixture.model
        delegate: Item { width: 100; height: 20 }
    }

    Gui.ListViewSelectionLogic {
        id: listLogic
        listView: listView
        selectionModel: listFixture.selectionModel
    }

    function listStart(current) {
        listFixture.selectionModel.clear()
        listView.currentIndex = current
        listLogic.selectItemAt(current)
    }

    function test_list_keys_data() {
        return [
            { tag: "Down", from: 1, key: Qt.Key_Down, index: 2, selected: [2] },
            { tag: "Up at the top stays", from: 0, key: Qt.Key_Up, index: 0, selected: [0] },
            { tag: "End", from: 1, key: Qt.Key_End, index: 4, selected: [4] },
            { tag: "Shift+Down extends", from: 1, key: Qt.Key_Down, modifiers: Qt.ShiftModifier, index: 2, selected: [1, 2] },
            { tag: "Ctrl+Down moves only the current index", from: 1, key: Qt.Key_Down,
              modifiers: Qt.ControlModifier, index: 2, selected: [1] },
            { tag: "Ctrl+Space toggles the current item", from: 1, key: Qt.Key_Space,
              modifiers: Qt.ControlModifier, index: 1, selected: [] },
        ]
    }

    function test_list_keys(data) {
        listStart(data.from)
        var event = keyEvent(data.key, data.modifiers)
        listLogic.processKey(event)
        verify(event.accepted)
        compare(listView.currentIndex, data.index)
        compare(listFixture.selectedRows(), data.selected)
    }

    function test_list_clicks() {
        listStart(1)
        listLogic.processItemClicked({ button: Qt.LeftButton, modifiers: Qt.ControlModifier }, 3)
        compare(listFixture.selectedRows(), [1, 3])
        listLogic.processItemClicked({ button: Qt.LeftButton, modifiers: Qt.NoModifier }, 2)
        compare(listFixture.selectedRows(), [2])
        listLogic.processItemClicked({ button: Qt.LeftButton, modifiers: Qt.ShiftModifier }, 4)
        compare(listFixture.selectedRows(), [2, 3, 4])
        listLogic.processItemClicked({ button: Qt.RightButton, modifiers: Qt.NoModifier }, 3)
        compare(listFixture.selectedRows(), [2, 3, 4])
        verify(listView.activeFocus)
        listLogic.processViewClicked({ button: Qt.LeftButton, modifiers: Qt.NoModifier })
        compare(listFixture.selectedRows(), [])
    }
}
