import QtQuick 2.15
import QtTest 1.15
import orvane.application 1.0
import orvane.zelvo 1.0 as Zelvo
import orvane.gui.marlo.singletones 1.0
import "../../../app/Qml" as App
import orvane.test 1.0
import "items.js" as Items

// The render screen over a stand-in render view model that records the calls.
TestCase {
    id: testCase
    name: "RenderScreen"
    visible: true
    width: 950
    height: 640
    when: windowShown

    Component {
        id: convertComponent
        QtObject {
            property var calls: []
            property int state: ConvertViewModel.StopState
            property int error: ConvertViewModel.FailedUnexpected
            property int progress: 0
            property int slideIndex: 0
            property int slideCount: 5
            property var remainingTime: -1
            property string photoId: ""
            property string failedPhoto: ""
            function pause() { calls = calls.concat(["pause"]) }
            function stop() { calls = calls.concat(["stop"]) }
            function reset() { calls = calls.concat(["reset"]) }
            function showResult() { calls = calls.concat(["showResult"]) }
            function openResult() { calls = calls.concat(["openResult"]) }
        }
    }
    Component {
        id: renderComponent
        App.Render { width: testCase.width; height: testCase.height }
    }
    SignalSpy { id: closeSpy; signalName: "closeRequested" }

    function makeRender() {
        var vm = createTemporaryObject(convertComponent, testCase)
        var render = createTemporaryObject(renderComponent, testCase, { viewModel: vm })
        verify(render)
        closeSpy.clear()
        closeSpy.target = render
        return render
    }

    function initTestCase() {
        MessageDialog.parent = testCase
    }

    function cleanup() {
        if (MessageDialog.opened)
            MessageDialog.closeDialog()
    }

    function test_lines_and_ring_by_state_data() {
        return [
            { tag: "converting, no estimate", state: ConvertViewModel.ConvertState, remaining: -1,
              processed: "2 of 5 photo(s) were processed", left: "", item: Zelvo.MediaItemControl.BusyState,
              pauseText: "Pause" },
            { tag: "converting, estimate", state: ConvertViewModel.ConvertState, remaining: 95000,
              processed: "2 of 5 photo(s) were processed", leftEnds: " left", item: Zelvo.MediaItemControl.BusyState,
              pauseText: "Pause" },
            { tag: "paused", state: ConvertViewModel.PauseState, remaining: 95000, processed: "Paused", left: "",
              item: Zelvo.MediaItemControl.PausedState, pauseText: "Resume" },
            { tag: "stopped", state: ConvertViewModel.StopState, remaining: 95000,
              processed: "2 of 5 photo(s) were processed", left: "", item: Zelvo.MediaItemControl.IdleState,
              pauseText: "Pause" },
            { tag: "done", state: ConvertViewModel.DoneState, remaining: 95000,
              processed: "2 of 5 photo(s) were processed", left: "", item: Zelvo.MediaItemControl.IdleState,
              pauseText: "Pause" },
            { tag: "failed", state: ConvertViewModel.ErrorState, remaining: 95000,
              processed: "2 of 5 photo(s) were processed", left: "", item: Zelvo.MediaItemControl.IdleState,
              pauseText: "Pause" },
        ]
    }

    function test_lines_and_ring_by_state(data) {
        var render = makeRender()
        var vm = render.viewModel
        vm.slideIndex = 2
        vm.progress = 40
        vm.remainingTime = data.remaining
        vm.state = data.state
        compare(Items.findChild(render, "processedLine").text, data.processed)
        var left = Items.findChild(render, "remainingLine").text
        if (data.leftEnds) {
            verify(left.length > data.leftEnds.length, left)
            compare(left.substr(left.length - data.leftEnds.length), data.leftEnds)
        } else {
            compare(left, data.left)
        }
        var control = Items.findChild(render, "progressControl")
        compare(control.itemState, data.item)
        compare(control.progress, 40)
        compare(Items.findChild(render, "pauseButton").text, data.pauseText)
        var active = data.state !== ConvertViewModel.StopState
        compare(Items.findChild(render, "pauseButton").enabled, active)
        compare(Items.findChild(render, "cancelButton").enabled, active)
    }

    function test_buttons_call_the_view_model() {
        var render = makeRender()
        var vm = render.viewModel
        vm.state = ConvertViewModel.ConvertState
        mouseClick(Items.findChild(render, "pauseButton"))
        compare(vm.calls, ["pause"])
        compare(closeSpy.count, 0)
        mouseClick(Items.findChild(render, "cancelButton"))
        compare(vm.calls, ["pause", "stop"])
        compare(closeSpy.count, 1)
    }

    // The popup is shown over this screen and handed back when it goes.
    function test_going_away_resets_the_run() {
        var vm = createTemporaryObject(convertComponent, testCase)
        var render = renderComponent.createObject(testCase, { viewModel: vm })
        compare(MessageDialog.parent, render)
        render.destroy()
        tryCompare(vm, "calls", ["reset"])
        compare(MessageDialog.parent, testCase)
    }

    function test_done_dialog() {
        var render = makeRender()
        var vm = render.viewModel
        vm.state = ConvertViewModel.DoneState
        verify(MessageDialog.opened)
        compare(MessageDialog.content.title, "Slideshow successfully created")
        compare(MessageDialog.content.description, "Hooray! Your slideshow has been successfully created.")
        var buttons = MessageDialog.content.buttons
        compare(buttons.map(function(b) { return b.text }), ["Show in Folder", "Play", "Close"])
        MessageDialog.content.press(buttons[0])
        compare(vm.calls, ["showResult"])
        compare(closeSpy.count, 1)
    }

    function test_error_dialog_data() {
        return [
            { tag: "InvalidPreset", error: ConvertViewModel.InvalidPreset, text: "Can't find the preset." },
            { tag: "FailedAudioEncoder", error: ConvertViewModel.FailedAudioEncoder, text: "Audio encoder has failed." },
            { tag: "FailedVideoEncoder", error: ConvertViewModel.FailedVideoEncoder, text: "Video encoder has failed." },
            { tag: "FailedCreateFile", error: ConvertViewModel.FailedCreateFile,
              text: "Can't create the output file. Please check the preferences." },
            { tag: "FailedMediaMuxer", error: ConvertViewModel.FailedMediaMuxer, text: "Media muxer has failed." },
            { tag: "FailedUnexpected", error: ConvertViewModel.FailedUnexpected, text: "Unexpected error." },
            { tag: "FailedReadPhoto", error: ConvertViewModel.FailedReadPhoto, photo: "/photos/Été 2.jpg",
              text: "Can't read the photo /photos/Été 2.jpg." },
            { tag: "FailedMediaLibrary", error: ConvertViewModel.FailedMediaLibrary,
              text: "Can't load the media library of Framory, so no video can be made. Please reinstall Framory." },
        ]
    }

    function test_error_dialog(data) {
        var render = makeRender()
        var vm = render.viewModel
        vm.error = data.error
        vm.failedPhoto = data.photo || ""
        vm.state = ConvertViewModel.ErrorState
        verify(MessageDialog.opened)
        compare(MessageDialog.content.title, "Slideshow creation has failed")
        compare(MessageDialog.content.description, data.text)
        compare(render.errorSubject(data.error), "Slideshow creation failed: " + data.tag)
        // No support address configured: no button that would open nothing.
        var buttons = MessageDialog.content.buttons
        compare(buttons.map(function(b) { return b.text }), ["Close"])
        MessageDialog.content.press(buttons[0])
        compare(closeSpy.count, 1)
        compare(vm.calls, [])
    }

    function test_report_problem_needs_a_support_address() {
        TestHost.setSupportAddress("mailto:help@example.org")
        var render = makeRender()
        var vm = render.viewModel
        vm.error = ConvertViewModel.FailedMediaMuxer
        vm.state = ConvertViewModel.ErrorState
        var buttons = MessageDialog.content.buttons
        compare(buttons.map(function(b) { return b.text }), ["Report Problem", "Close"])
        TestHost.setSupportAddress("")
        MessageDialog.content.press(buttons[1])
        compare(closeSpy.count, 1)
    }
}
