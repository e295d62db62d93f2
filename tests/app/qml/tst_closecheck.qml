import QtQuick 2.15
import QtTest 1.15
import orvane.application 1.0
import orvane.gui.marlo.singletones 1.0
import "../../../app/Qml" as App

// Closing while a render runs or is paused asks once; after "Quit" it never
// asks again; ended renders ask nothing.
TestCase {
    id: testCase
    name: "CloseCheck"
    visible: true
    width: 950
    height: 640
    when: windowShown

    Item { id: dialogParent; anchors.fill: parent }

    Component {
        id: checkComponent
        App.CloseCheck {
            convertViewModel: QtObject { property int state: ConvertViewModel.StopState }
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "quitRequested" }
    }

    function initTestCase() {
        MessageDialog.parent = dialogParent
    }

    function cleanup() {
        if (MessageDialog.opened)
            MessageDialog.closeDialog()
    }

    function buttonTexts() {
        return MessageDialog.content.buttons.map(function(b) { return b.text })
    }

    function test_states_data() {
        return [
            { tag: "stopped", state: ConvertViewModel.StopState, asks: false },
            { tag: "done", state: ConvertViewModel.DoneState, asks: false },
            { tag: "error", state: ConvertViewModel.ErrorState, asks: false },
            { tag: "converting", state: ConvertViewModel.ConvertState, asks: true },
            { tag: "paused", state: ConvertViewModel.PauseState, asks: true },
        ]
    }

    function test_states(data) {
        var check = createTemporaryObject(checkComponent, testCase)
        check.convertViewModel.state = data.state
        compare(check.canClose(), !data.asks)
        compare(MessageDialog.opened, data.asks)
    }

    function test_cancel_keeps_running_and_quit_sticks() {
        var check = createTemporaryObject(checkComponent, testCase)
        var quit = createTemporaryObject(spyComponent, testCase, { target: check })
        check.convertViewModel.state = ConvertViewModel.PauseState
        verify(!check.canClose())
        compare(MessageDialog.content.title, "Are you sure that you want to quit?")
        compare(MessageDialog.content.description, "Slideshow saving is still in progress.")
        compare(buttonTexts(), ["Quit", "Cancel"])
        MessageDialog.content.press(MessageDialog.content.buttons[1])
        compare(quit.count, 0)
        verify(!check.canClose())
        MessageDialog.content.press(MessageDialog.content.buttons[0])
        compare(quit.count, 1)
        verify(check.canClose())
        verify(!MessageDialog.opened)
        check.convertViewModel.state = ConvertViewModel.ConvertState
        verify(check.canClose())
    }
}
