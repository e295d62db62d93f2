// The kit's message dialog: button kinds and widths, focus, callbacks with
// the check-box state, closing, and the picture per icon type.
import QtQuick 2.15
import QtTest 1.15
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.gui.marlo.singletones 1.0 as Marlo

Item {
    id: window
    width: 950
    height: 640

    TestCase {
        name: "MarloMessageDialog"
        when: windowShown

        function initTestCase() {
            Marlo.MessageDialog.parent = window
        }

        function cleanup() {
            Marlo.MessageDialog.closeDialog()
            tryCompare(Marlo.MessageDialog, "opened", false)
        }

        function open(buttons, extra) {
            Marlo.MessageDialog.title = "Title"
            Marlo.MessageDialog.text = "Text"
            Marlo.MessageDialog.buttons = buttons
            for (var key in extra || {})
                Marlo.MessageDialog[key] = extra[key]
            Marlo.MessageDialog.openDialog()
            tryCompare(Marlo.MessageDialog, "opened", true)
            return Marlo.MessageDialog.content
        }

        function buttonItems(content) {
            var row = content.buttonRow
            var items = []
            for (var i = 0; i < row.children.length; ++i) {
                var loader = row.children[i]
                if (loader.item)
                    items.push(loader.item)
            }
            return items
        }

        function test_button_widths_and_focus() {
            var content = open([{ text: "OK", role: Gui.MessageDialog.AcceptButton },
                                { text: "Cancel", role: Gui.MessageDialog.RejectButton }])
            var items = buttonItems(content)
            compare(items.length, 2)
            compare(items[0].width, Math.max(213, items[0].implicitWidth))
            compare(items[1].width, Math.max(213, items[1].implicitWidth))
            verify(items[0].activeFocus)
            verify(Qt.colorEqual(items[0].backgroundColor, Gui.Theme.palette.primaryColor))
            cleanup()

            content = open([{ text: "Save", role: Gui.MessageDialog.AcceptButton },
                            { text: "Discard", role: Gui.MessageDialog.CriticalButton },
                            { text: "A much longer cancel text than usual here", role: 7 }])
            items = buttonItems(content)
            compare(items.length, 3)
            compare(items[0].width, 147)
            verify(items[2].implicitWidth > 147)
            compare(items[2].width, items[2].implicitWidth)
            verify(Qt.colorEqual(items[1].textColor, Gui.Theme.palette.errorColor))
            verify(Qt.colorEqual(items[2].textColor, Gui.Theme.palette.textColor))
        }

        function test_callback_receives_the_checkbox_state() {
            var received = []
            var content = open([{ text: "Yes", role: Gui.MessageDialog.AcceptButton,
                                  callback: function() { received.push(arguments.length ? arguments[0] : "none") } }],
                               { showCheckbox: true })
            content.press({ callback: function(state) { received.push(state) } })
            tryCompare(Marlo.MessageDialog, "opened", false)
            compare(received, [false])

            content = open([{ text: "Yes", role: Gui.MessageDialog.AcceptButton,
                              callback: function() { received.push(arguments.length) } }])
            var yes = buttonItems(content)[0]
            mouseClick(yes)
            tryCompare(Marlo.MessageDialog, "opened", false)
            compare(received, [false, 0])

            // Any button closes, a callback or not.
            content = open([{ text: "Later", role: Gui.MessageDialog.RejectButton }])
            mouseClick(buttonItems(content)[0])
            tryCompare(Marlo.MessageDialog, "opened", false)
        }

        // The quit question after a failed render showed the failure's buttons:
        // as many buttons of the same kinds, so nothing was made anew.
        function test_a_later_use_with_as_many_buttons_shows_its_own() {
            var pressed = []
            open([{ text: "Report Problem", role: Gui.MessageDialog.AcceptButton,
                    callback: function() { pressed.push("report") } },
                  { text: "Close", role: Gui.MessageDialog.RejectButton }])
            cleanup()
            var content = open([{ text: "Quit", role: Gui.MessageDialog.AcceptButton,
                                  callback: function() { pressed.push("quit") } },
                                { text: "Cancel", role: Gui.MessageDialog.RejectButton }])
            var items = buttonItems(content)
            compare(items.length, 2)
            compare(items[0].text, "Quit")
            compare(items[1].text, "Cancel")
            // The new buttons are placed side by side on the next polish.
            tryVerify(function() { return items[1].parent.x >= items[0].parent.x + items[0].width })
            mouseClick(items[0])
            tryCompare(Marlo.MessageDialog, "opened", false)
            compare(pressed, ["quit"])
        }

        function test_checked_box_reaches_the_callback() {
            var state = null
            var content = open([{ text: "OK", role: Gui.MessageDialog.AcceptButton,
                                  callback: function(checked) { state = checked } }], { showCheckbox: true })
            mouseClick(findChild(content, "checkbox"))
            mouseClick(buttonItems(content)[0])
            tryCompare(Marlo.MessageDialog, "opened", false)
            compare(state, true)
        }

        function test_picture_per_icon_type_data() {
            return [
                { tag: "default", type: undefined, source: "qrc:/image/dialog_info_icon.png" },
                { tag: "none", type: Marlo.MessageDialog.NoIcon, source: "" },
                { tag: "success", type: Marlo.MessageDialog.SuccessIcon, source: "qrc:/image/dialog_success_icon.png" },
                { tag: "question", type: Marlo.MessageDialog.QuestionIcon, source: "qrc:/image/dialog_question_icon.png" },
                { tag: "warning", type: Marlo.MessageDialog.WarningIcon, source: "qrc:/image/dialog_warning_icon.png" },
                { tag: "error", type: Marlo.MessageDialog.ErrorIcon, source: "qrc:/image/dialog_error_icon.png" },
                { tag: "app", type: Marlo.MessageDialog.AppIcon, source: "qrc:/image/logo.png" },
            ]
        }
        function test_picture_per_icon_type(data) {
            var extra = data.type === undefined ? {} : { iconType: data.type }
            var content = open([{ text: "OK", role: Gui.MessageDialog.AcceptButton }], extra)
            compare("" + content.iconSource, data.source)
            var circle = findChild(content, "iconCircle")
            compare(circle.visible, data.source.length > 0)
            verify(Qt.colorEqual(circle.color, data.type === Marlo.MessageDialog.ErrorIcon
                                 ? Gui.Theme.palette.errorColor : Gui.Theme.palette.primaryColor))
        }
    }
}
