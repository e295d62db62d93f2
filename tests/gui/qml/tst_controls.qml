import QtQuick 2.15
import QtTest 1.15
import orvane.gui 1.0 as Gui

// Date picker, combo box and scroll bar.
TestCase {
    id: testCase
    name: "Controls"
    visible: true
    width: 800
    height: 600
    when: windowShown

    Component {
        id: pickerComponent
        Gui.DatePicker {}
    }

    // Every object under `item` (visual children) for which `accept` holds.
    function collect(item, accept, found) {
        found = found || []
        if (accept(item))
            found.push(item)
        var children = item.children || []
        var hasContentItem = false
        for (var i = 0; i < children.length; ++i) {
            hasContentItem = hasContentItem || children[i] === item.contentItem
            collect(children[i], accept, found)
        }
        if (item.contentItem && item.contentItem !== item && !hasContentItem)
            collect(item.contentItem, accept, found)
        return found
    }

    function monthTitle(date) {
        return Qt.locale().standaloneMonthName(date.getMonth(), Locale.LongFormat) + " " + date.getFullYear()
    }

    function test_date_picker_selected_before_minimum_data() {
        var today = new Date()
        var laterMaximum = new Date(today.getFullYear() + 3, 0, 31)
        var earlierMaximum = new Date(today.getFullYear() - 1, 11, 31)
        return [
            { tag: "today in range", maximum: laterMaximum, expected: today },
            { tag: "today after the maximum", maximum: earlierMaximum, expected: earlierMaximum },
        ]
    }

    function test_date_picker_selected_before_minimum(data) {
        var minimum = new Date(2019, 0, 1)
        var selected = new Date(2018, 4, 20)
        var picker = createTemporaryObject(pickerComponent, testCase,
                                           { minimumDate: minimum, maximumDate: data.maximum, selectedDate: selected })
        tryCompare(picker, "currentTitle", monthTitle(data.expected))
        compare(picker.selectedDate, selected)
        var selectedCells = collect(picker, function(item) { return item.isSelected === true })
        compare(selectedCells.length, 0)
    }

    function test_date_picker_click_and_month_steps() {
        var picker = createTemporaryObject(pickerComponent, testCase,
                                           { minimumDate: new Date(2026, 0, 1), maximumDate: new Date(2026, 11, 31),
                                             selectedDate: new Date(2026, 4, 10) })
        tryCompare(picker, "currentTitle", monthTitle(new Date(2026, 4, 1)))
        compare(collect(picker, function(item) { return item.isSelected === true }).length, 1)
        verify(picker.previousAction.enabled)

        var clicked = 0
        picker.dateClicked.connect(function() { ++clicked })
        var cells = collect(picker, function(item) {
            return item.reacts === true && item.cellDate !== undefined && item.cellDate.getDate() === 20
        })
        compare(cells.length, 1)
        mouseClick(cells[0])
        compare(clicked, 1)
        compare(picker.selectedDate.getMonth(), 4)
        compare(picker.selectedDate.getDate(), 20)

        picker.nextAction.trigger()
        tryCompare(picker, "currentTitle", monthTitle(new Date(2026, 5, 1)))
        picker.previousAction.trigger()
        tryCompare(picker, "currentTitle", monthTitle(new Date(2026, 4, 1)))
    }

    function test_date_picker_days_sit_under_their_weekdays() {
        // 1 December 2026 is a Tuesday: second column with Monday first,
        // although the cell before it (30 November) is hidden.
        var picker = createTemporaryObject(pickerComponent, testCase,
                                           { daysOrderLocale: Qt.locale("en_GB"), minimumDate: new Date(2026, 0, 1),
                                             maximumDate: new Date(2026, 11, 31), selectedDate: new Date(2026, 11, 14) })
        tryCompare(picker, "currentTitle", monthTitle(new Date(2026, 11, 1)))
        var firstOfMonth = collect(picker, function(item) {
            return item.ofThisMonth === true && item.cellDate.getMonth() === 11 && item.cellDate.getDate() === 1
        })
        compare(firstOfMonth.length, 1)
        compare(firstOfMonth[0].x, picker.dayDelegateWidth)
        var hiddenBefore = collect(picker, function(item) {
            return item.ofThisMonth === false && item.cellDate !== undefined && item.x === 0 && item.y === firstOfMonth[0].y
                   && item.cellDate.getMonth() === 10
        })
        verify(hiddenBefore.length >= 1)
        compare(hiddenBefore[0].opacity, 0)
    }

    function test_date_picker_last_month_has_no_next() {
        var picker = createTemporaryObject(pickerComponent, testCase,
                                           { minimumDate: new Date(2026, 0, 1), maximumDate: new Date(2026, 11, 31),
                                             selectedDate: new Date(2026, 11, 5) })
        tryCompare(picker, "currentTitle", monthTitle(new Date(2026, 11, 1)))
        verify(!picker.nextAction.enabled)
        verify(picker.previousAction.enabled)
    }

    Gui.ComboBox {
        id: combo
        model: [{ label: "First", value: 1 }, { label: "Second", value: 2 }]
        textRole: "label"
    }

    function test_combo_box_text_role_on_array_model() {
        compare(combo.displayText, "First")
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        var delegateTexts = function() {
            return collect(combo.popup.contentItem, function(item) {
                return item.text !== undefined && item.leftPadding !== undefined && item.elide !== undefined
            }).map(function(item) { return item.text }).sort()
        }
        tryVerify(function() { return delegateTexts().length === 2 })
        compare(delegateTexts(), ["First", "Second"])
        combo.popup.close()
    }

    Flickable {
        id: flickable
        y: 100
        width: 100
        height: 100
        contentHeight: 1000
        Rectangle { width: 100; height: 1000; color: "grey" }
    }

    Gui.ScrollBar { id: scrollBar; flickable: flickable; height: 100; x: 120; y: 100 }

    function test_scroll_bar_steps() {
        verify(scrollBar.visible)
        compare(scrollBar.width, 20 + 2 * 2)
        flickable.contentY = 0
        scrollBar.scrollUp()
        compare(flickable.contentY, 0)
        scrollBar.scrollDown()
        compare(flickable.contentY, 25)
        flickable.contentY = 890
        scrollBar.scrollDown()
        compare(flickable.contentY, 900)
        flickable.contentHeight = 80
        verify(!scrollBar.visible)
        flickable.contentHeight = 1000
    }
}
