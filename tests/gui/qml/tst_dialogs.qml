import QtQuick 2.15
import QtTest 1.15
import orvane.gui 1.0 as Gui

// In-window dialogs and popups, and the delayer.
TestCase {
    id: testCase
    name: "Dialogs"
    visible: true
    width: 800
    height: 600
    when: windowShown

    Component {
        id: messageContent
        Item {
            property string title
            property string description
            property url iconSource
            property bool showCheckbox
            property string checkboxText
            property var buttons
            implicitWidth: 100
            implicitHeight: 50
        }
    }

    Gui.MessageDialog {
        id: messageDialog
        contentComponent: messageContent
        closeButtonSource: "qrc:/image/cross.png"
        iconSourceByType: function(type) { return type === 2 ? "qrc:/image/exclamation.png" : "" }
        buttonComponentByRole: function(role) { return null }
    }

    Component {
        id: sizedDialog
        Rectangle {
            property real maxHeight: implicitHeight
            signal closeRequested()
            color: "white"
        }
    }

    Gui.ModalDialog { id: modalDialog }

    function cleanup() {
        messageDialog.closeDialog()
        modalDialog.closeDialog()
        tryCompare(messageDialog, "opened", false)
        tryCompare(modalDialog, "active", false)
    }

    function test_message_dialog_returns_to_its_defaults_between_openings() {
        messageDialog.title = "Delete?"
        messageDialog.text = "The slide goes."
        messageDialog.iconType = 2
        messageDialog.showCheckbox = true
        messageDialog.buttons = [{ text: "Delete", role: Gui.MessageDialog.CriticalButton }]
        messageDialog.closable = false
        messageDialog.openDialog()
        tryCompare(messageDialog, "opened", true)
        var content = messageDialog.content
        compare(content.title, "Delete?")
        compare(content.description, "The slide goes.")
        compare(content.iconSource, "qrc:/image/exclamation.png")
        verify(content.showCheckbox)
        compare(content.checkboxText, "Do not ask again")
        compare(content.buttons.length, 1)
        // Not closable: Escape leaves it open.
        keyClick(Qt.Key_Escape)
        wait(50)
        verify(messageDialog.opened)
        // Every property is back at its default once opened.
        compare(messageDialog.title, "")
        compare(messageDialog.closable, true)
        compare(messageDialog.iconType, -1)
        messageDialog.closeDialog()
        tryCompare(messageDialog, "opened", false)

        messageDialog.openDialog()
        tryCompare(messageDialog, "opened", true)
        compare(content.title, "")
        compare(content.description, "")
        compare(content.iconSource, "")
        verify(!content.showCheckbox)
        compare(content.buttons, null)
        // Closable again: Escape closes.
        keyClick(Qt.Key_Escape)
        tryCompare(messageDialog, "opened", false)
    }

    Component {
        id: messageDialogComponent
        Gui.MessageDialog {
            contentComponent: messageContent
            closeButtonSource: "qrc:/image/cross.png"
            iconSourceByType: function(type) { return "" }
            buttonComponentByRole: function(role) { return null }
        }
    }

    // The popup's content is made by the first opening, not before.
    function test_message_dialog_content_made_when_first_opened() {
        var dialog = createTemporaryObject(messageDialogComponent, testCase)
        compare(dialog.content, null)
        dialog.title = "Saved"
        dialog.openDialog()
        verify(dialog.content)
        compare(dialog.content.title, "Saved")
        tryCompare(dialog, "opened", true)
        dialog.closeDialog()
        tryCompare(dialog, "opened", false)
    }

    function test_message_dialog_icon_source_wins_over_icon_type() {
        messageDialog.iconSource = "qrc:/image/play.png"
        messageDialog.iconType = 2
        messageDialog.openDialog()
        compare(messageDialog.content.iconSource, "qrc:/image/play.png")
    }

    function test_modal_dialog_switch_animates_from_old_size_to_new() {
        modalDialog.showDialog(sizedDialog)
        modalDialog.item.implicitWidth = 100
        modalDialog.item.implicitHeight = 80
        tryCompare(modalDialog, "active", true)
        var popupContent = modalDialog.item.parent
        tryCompare(popupContent, "width", 100)

        var small = modalDialog.item
        var big = Qt.createComponent("data/BigDialog.qml")
        compare(big.status, Component.Ready, big.errorString())
        modalDialog.showDialog(big)
        verify(modalDialog.active)
        verify(modalDialog.item !== small)
        // Mid-way the size lies between the two; then it arrives.
        tryVerify(function() { return popupContent.width > 100 && popupContent.width < 300 }, 1000)
        tryCompare(popupContent, "width", 300)
        tryCompare(popupContent, "height", 200)
    }

    function test_modal_dialog_close_requested_closes_and_clears() {
        modalDialog.showDialog(sizedDialog)
        tryCompare(modalDialog, "active", true)
        verify(modalDialog.item.activeFocus)
        modalDialog.item.closeRequested()
        tryCompare(modalDialog, "active", false)
        tryCompare(modalDialog, "sourceComponent", null)
    }

    // A dialog given by its file is loaded then, with its (required) properties
    // as values or bindings; closing clears it like a component.
    property string dialogTitle: "Export"
    function test_modal_dialog_from_file_with_properties() {
        modalDialog.showDialog(Qt.resolvedUrl("data/TitledDialog.qml"),
                               { title: Qt.binding(function() { return testCase.dialogTitle }) })
        tryCompare(modalDialog, "active", true)
        compare(modalDialog.item.title, "Export")
        var popupContent = modalDialog.item.parent
        tryCompare(popupContent, "width", 126)
        testCase.dialogTitle = "Export settings"
        compare(modalDialog.item.title, "Export settings")
        tryCompare(popupContent, "width", 135)
        // Shown again while open: made afresh from the same file.
        var first = modalDialog.item
        modalDialog.showDialog(Qt.resolvedUrl("data/TitledDialog.qml"), { title: "Again" })
        verify(modalDialog.item && modalDialog.item !== first)
        compare(modalDialog.item.title, "Again")
        modalDialog.item.closeRequested()
        tryCompare(modalDialog, "active", false)
        tryCompare(modalDialog, "item", null)

        modalDialog.showDialog(sizedDialog)
        tryCompare(modalDialog, "active", true)
        compare(modalDialog.sourceComponent, sizedDialog)
        modalDialog.closeDialog()
        tryCompare(modalDialog, "item", null)
    }

    Gui.Popup { id: focusPopup; width: 50; height: 50 }
    Gui.Popup { id: buttonPopup; width: 50; height: 50; closePolicy: Gui.Popup.ClosePolicies.CloseOnlyOnButton }
    Rectangle { id: elsewhere; width: 10; height: 10; focus: false; activeFocusOnTab: true }

    function test_popup_close_policies() {
        focusPopup.open()
        verify(focusPopup.visible)
        verify(focusPopup.activeFocus)
        elsewhere.forceActiveFocus()
        verify(!focusPopup.visible)

        buttonPopup.open()
        verify(buttonPopup.visible)
        elsewhere.forceActiveFocus()
        verify(buttonPopup.visible)
        buttonPopup.close()
        verify(!buttonPopup.visible)
    }

    Gui.Delayer { id: delayer }

    function test_delayer_runs_only_the_last_function() {
        var ran = []
        delayer.trigger(function() { ran.push("first") })
        delayer.trigger(function() { ran.push("second") })
        compare(ran.length, 0)
        tryVerify(function() { return ran.length > 0 })
        wait(120)
        compare(ran, ["second"])
    }
}
