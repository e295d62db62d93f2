import QtQuick 2.15
import QtTest 1.15
import orvane.multimedia 1.0
import "../../../app/Qml" as App
import "items.js" as Items

// The preview panel over a stand-in view model and player that record calls.
TestCase {
    id: testCase
    name: "Player"
    visible: true
    width: 600
    height: 400
    when: windowShown

    Component {
        id: viewModelComponent
        QtObject {
            id: viewModel
            property var calls: []
            function record(call) { calls = calls.concat([call]) }

            property var surface: null
            property int surfaceHeight: -1
            function initialize() { record("initialize") }
            function deinitialize() { record("deinitialize") }

            property QtObject player: QtObject {
                property int state: Player.StopState
                readonly property real minTime: 0
                property real maxTime: 0
                property real time: 0
                readonly property int minVolume: 0
                property int volume: 70
                property bool muted: false
                onMutedChanged: viewModel.record("muted " + muted)
                // Positions the player reports itself, as opposed to seeks.
                property bool reporting: false
                function report(value) { reporting = true; time = value; reporting = false }
                onTimeChanged: if (!reporting) viewModel.record("seek " + time)
                function play() { viewModel.record("play"); state = Player.PlayState }
                function pause() { viewModel.record("pause"); state = Player.PauseState }
            }
        }
    }

    Component {
        id: panelComponent
        App.Player {}
    }

    SignalSpy { id: closeSpy; signalName: "closeRequested" }

    // A paused player of a 10 s show, or one without sound output.
    function makePanel(withSound) {
        var viewModel = createTemporaryObject(viewModelComponent, testCase)
        if (withSound) {
            viewModel.player.state = Player.PauseState
            viewModel.player.maxTime = 10000
        }
        var panel = createTemporaryObject(panelComponent, testCase, { viewModel: viewModel })
        verify(panel)
        waitForRendering(panel)
        return panel
    }

    // A right click on the picture opens the menu where it was clicked.
    function openFrameMenu(panel) {
        mouseClick(Items.findChild(panel, "frameArea"), 100, 60, Qt.RightButton)
        var menu = panel.frameMenu
        tryCompare(menu, "opened", true)
        // Laid out once the scene is drawn.
        tryVerify(function() { return menu.itemAt(2).y >= 45 })
        compare(menu.parent.mapToItem(null, menu.x, menu.y), panel.mapToItem(null, 100, 60))
    }

    function test_creation_hands_over_the_surface_and_focus() {
        var panel = makePanel(true)
        var viewModel = panel.viewModel
        compare(panel.width, 366)
        compare(panel.height, 206)
        verify(viewModel.surface !== null)
        compare(viewModel.surface, Items.findChild(panel, "frameArea").children[0])
        compare(viewModel.calls, ["initialize"])
        compare(viewModel.surfaceHeight, 206)
        verify(panel.activeFocus)
        panel.height = 150
        compare(viewModel.surfaceHeight, 150)
        panel.destroy()
        tryCompare(viewModel, "calls", ["initialize", "deinitialize"])
    }

    // Every way of toggling plays a paused player and pauses a playing one.
    function test_toggle_data() {
        return [
            { tag: "Space", toggle: function(panel) { keyClick(Qt.Key_Space) } },
            { tag: "click on the picture", toggle: function(panel) { mouseClick(Items.findChild(panel, "frameArea"), 100, 60) } },
            { tag: "play button", toggle: function(panel) { mouseClick(Items.findChild(panel, "playButton")) } },
            { tag: "frame menu", toggle: function(panel) {
                openFrameMenu(panel)
                mouseClick(panel.frameMenu.itemAt(0))
                tryCompare(panel.frameMenu, "visible", false)
            } },
        ]
    }

    function test_toggle(data) {
        var panel = makePanel(true)
        var playButton = Items.findChild(panel, "playButton")
        compare(playButton.iconSource, "qrc:/image/play.png")
        data.toggle(panel)
        compare(panel.viewModel.calls, ["initialize", "play"])
        compare(playButton.iconSource, "qrc:/image/pause.png")
        panel.forceActiveFocus()
        data.toggle(panel)
        compare(panel.viewModel.calls, ["initialize", "play", "pause"])
        compare(playButton.iconSource, "qrc:/image/play.png")
    }

    function test_frame_menu_items() {
        var panel = makePanel(true)
        var player = panel.viewModel.player
        player.volume = Qt.binding(function() { return player.muted ? player.minVolume : 70 })
        openFrameMenu(panel)
        compare(panel.frameMenu.count, 3)
        compare(panel.frameMenu.itemAt(0).text, "Play")
        compare(panel.frameMenu.itemAt(2).text, "Mute")
        panel.viewModel.player.state = Player.PlayState
        compare(panel.frameMenu.itemAt(0).text, "Pause")
        // The mute item toggles once, though it is checkable itself.
        mouseClick(panel.frameMenu.itemAt(2))
        compare(panel.viewModel.calls, ["initialize", "muted true"])
        tryCompare(panel.frameMenu, "visible", false)
        openFrameMenu(panel)
        compare(panel.frameMenu.itemAt(2).checked, true)
        panel.frameMenu.close()
    }

    // Without sound output (or without sound) the player stays stopped:
    // nothing toggles it.
    function test_stopped_player_cannot_toggle() {
        var panel = makePanel(false)
        compare(panel.togglePlayAction.enabled, false)
        compare(Items.findChild(panel, "playButton").enabled, false)
        keyClick(Qt.Key_Space)
        mouseClick(Items.findChild(panel, "frameArea"), 100, 60)
        compare(panel.viewModel.calls, ["initialize"])
        compare(Items.findChild(panel, "maxTimeLabel").text, "00:00")
        compare(panel.muteAction.enabled, true)
    }

    function test_ctrl_m_mutes() {
        var panel = makePanel(true)
        var player = panel.viewModel.player
        player.volume = Qt.binding(function() { return player.muted ? player.minVolume : 70 })
        compare(panel.muteAction.checked, false)
        keyClick(Qt.Key_M, Qt.ControlModifier)
        compare(player.muted, true)
        compare(panel.muteAction.checked, true)
        keyClick(Qt.Key_M, Qt.ControlModifier)
        compare(player.muted, false)
        compare(panel.muteAction.checked, false)
    }

    function test_time_labels() {
        var panel = makePanel(true)
        var timeLabel = Items.findChild(panel, "timeLabel")
        var frozenWidth = timeLabel.width
        panel.viewModel.player.maxTime = 125000
        panel.viewModel.player.report(65400)
        compare(timeLabel.text, "01:05")
        compare(Items.findChild(panel, "maxTimeLabel").text, "02:05")
        compare(timeLabel.width, frozenWidth)
    }

    // Dragging the handle seeks; the position the player reports, or a
    // shorter show clamping the slider, never does.
    function test_slider_seeks_only_while_pressed() {
        var panel = makePanel(true)
        var player = panel.viewModel.player
        var slider = Items.findChild(panel, "timeSlider")
        player.report(2000)
        compare(slider.value, 2000)
        player.maxTime = 1000
        compare(slider.value, 1000)
        player.maxTime = 10000
        compare(panel.viewModel.calls, ["initialize"])

        mousePress(slider, 0, slider.height / 2)
        mouseMove(slider, slider.width / 2, slider.height / 2)
        mouseMove(slider, slider.width * 3 / 4, slider.height / 2)
        mouseRelease(slider, slider.width * 3 / 4, slider.height / 2)
        var seeks = panel.viewModel.calls.slice(1)
        verify(seeks.length >= 2, seeks)
        var last = Number(seeks[seeks.length - 1].split(" ")[1])
        verify(Math.abs(last - 7500) < 500, last)
        compare(player.time, last)
        compare(slider.value, last)
    }

    function test_close_button() {
        var panel = makePanel(true)
        closeSpy.target = panel
        closeSpy.clear()
        mouseClick(Items.findChild(panel, "closeButton"))
        compare(closeSpy.count, 1)
    }
}
