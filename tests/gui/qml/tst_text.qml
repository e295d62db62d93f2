import QtQuick 2.15
import QtTest 1.15
import orvane.gui 1.0 as Gui
import orvane.zelvo.gui 1.0 as ZelvoGui

// Text field filtering and the text field's context menu.
TestCase {
    id: testCase
    name: "Text"
    visible: true
    width: 500
    height: 200
    when: windowShown

    Gui.TextField { id: field; removePattern: /[0-9]/g }
    ZelvoGui.TextFieldMenu { id: menu; textField: field }

    function init() {
        field.readOnly = false
        field.text = ""
    }

    function test_remove_pattern_strips_every_match() {
        field.text = "a1b22c"
        compare(field.text, "abc")
        field.forceActiveFocus()
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_D)
        compare(field.text, "abcd")
    }

    function menuItem(text) {
        for (var i = 0; i < menu.items.length; ++i)
            if (menu.items[i].text === text)
                return menu.items[i]
        return null
    }

    function test_menu_items_follow_the_field() {
        // Undo, Redo, separator, Cut, Copy, Paste, separator, Select All.
        compare(menu.items.length, 8)
        field.text = "slide"
        field.deselect()
        verify(!menuItem("Cut").enabled)
        verify(!menuItem("Copy").enabled)
        field.selectAll()
        verify(menuItem("Cut").enabled)
        verify(menuItem("Copy").enabled)
        field.readOnly = true
        field.selectAll()
        verify(!menuItem("Cut").enabled)
        verify(menuItem("Copy").enabled)
        field.readOnly = false
        field.selectAll()
        menuItem("Cut").trigger()
        compare(field.text, "")
        verify(menuItem("Undo").enabled)
        menuItem("Undo").trigger()
        compare(field.text, "slide")
        menuItem("Select All").trigger()
        compare(field.selectedText, "slide")
    }
}
