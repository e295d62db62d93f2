import QtQuick 2.15
import QtTest 1.15
import orvane.application 1.0
import orvane.test 1.0
import orvane.gui.marlo.singletones 1.0
import "../../../app/Qml" as App
import "items.js" as Items

// The preferences panel over a real settings view model.
TestCase {
    id: testCase
    name: "SettingsViews"
    visible: true
    width: 1000
    height: 700
    when: windowShown

    // The window host's context object, as the views reach it.
    QtObject {
        id: dialog
        property string folderAnswer: ""
        property var asked: []
        property int quits: 0
        function showDirectoryDialog(folder, caption) {
            asked = asked.concat([{ folder: folder, caption: caption }])
            return folderAnswer
        }
        function quitApplication() { ++quits }
    }

    Component { id: fixtureComponent; SettingsFixture {} }
    Component {
        id: panelComponent
        App.Settings { width: testCase.width; height: testCase.height }
    }
    Component {
        id: translatorComponent
        QtObject {
            signal languageChanged()
            property QtObject languageList: QtObject {
                property var list: ["System", "English", "Deutsch"]
                property int index: 0
            }
        }
    }
    Component { id: generalComponent; App.GeneralSettings { width: 600; height: 500 } }
    SignalSpy { id: continueSpy; signalName: "continueMakeRequested" }
    SignalSpy { id: closeSpy; signalName: "closeRequested" }

    function makePanel(beforeMake) {
        var fixture = createTemporaryObject(fixtureComponent, testCase)
        var panel = createTemporaryObject(panelComponent, testCase,
                                          { viewModel: fixture.viewModel, openedBeforeMake: beforeMake })
        verify(panel)
        return panel
    }

    function initTestCase() {
        MessageDialog.parent = testCase
    }

    function cleanup() {
        if (MessageDialog.opened)
            MessageDialog.closeDialog()
        dialog.asked = []
        dialog.folderAnswer = ""
        dialog.quits = 0
    }

    function test_opening_data() {
        return [
            { tag: "before make", beforeMake: true, page: 2, title: "Export", continueShown: true },
            { tag: "from the menu", beforeMake: false, page: 0, title: "General", continueShown: false },
        ]
    }

    function test_opening(data) {
        var panel = makePanel(data.beforeMake)
        compare(panel.selectedTabIndex, data.page)
        compare(panel.currentPage.title, data.title)
        compare(panel.model.map(function(page) { return page.title }), ["General", "Effects", "Export"])
        compare(panel.model.map(function(page) { return page.iconSource.toString() }),
                ["qrc:/image/preferences.png", "qrc:/image/effects.png", "qrc:/image/export.png"])
        var button = Items.findChild(panel, "continueButton")
        compare(button.visible, data.continueShown)
    }

    // Continue asks for the render first, then closes the panel.
    function test_continue_starts_then_closes() {
        var panel = makePanel(true)
        var order = []
        panel.continueMakeRequested.connect(function() { order.push("continue") })
        panel.closeRequested.connect(function() { order.push("close") })
        mouseClick(Items.findChild(panel, "continueButton"))
        compare(order, ["continue", "close"])
    }

    function test_switches_write_back_and_follow() {
        var panel = makePanel(false)
        var vm = panel.viewModel
        var pairs = [["soundEnabled", "soundEnabled"], ["needClarify", "needClarify"],
                     ["useAudioDuration", "useAudioDuration"], ["useKenBurns", "useKenBurns"]]
        for (var i = 0; i < pairs.length; ++i) {
            var control = Items.findChild(panel, pairs[i][0])
            var before = vm[pairs[i][1]]
            compare(control.checked, before, pairs[i][0])
            control.switchItem.toggle()
            compare(vm[pairs[i][1]], !before, pairs[i][0] + " written")
            vm[pairs[i][1]] = before
            compare(control.checked, before, pairs[i][0] + " followed")
        }
    }

    function test_audio_length_disables_duration() {
        var panel = makePanel(false)
        var slider = Items.findChild(panel, "slideDuration")
        panel.viewModel.useAudioDuration = false
        verify(slider.enabled)
        Items.findChild(panel, "useAudioDuration").switchItem.toggle()
        verify(panel.viewModel.useAudioDuration)
        verify(!slider.enabled)
    }

    function test_ken_burns_off_disables_faces_keeping_value() {
        var panel = makePanel(false)
        var vm = panel.viewModel
        vm.useKenBurns = true
        vm.useFaceDetection = true
        var faces = Items.findChild(panel, "useFaceDetection")
        verify(faces.enabled)
        Items.findChild(panel, "useKenBurns").switchItem.toggle()
        verify(!faces.enabled)
        verify(faces.checked)
        verify(vm.useFaceDetection)
    }

    // Fixed-preset formats lock quality ("High") and aspect; the hint follows.
    function test_format_locks_quality_and_aspect_data() {
        return [
            { tag: "iPad", format: "iPad", enabled: false, quality: "High", hint: "Video: 1440x1080, H264, Audio: AAC" },
            { tag: "iPhone", format: "iPhone", enabled: false, quality: "High" },
            { tag: "YouTube", format: "YouTube Video", enabled: true },
        ]
    }

    function test_format_locks_quality_and_aspect(data) {
        var panel = makePanel(true)
        var vm = panel.viewModel
        var formatBox = Items.findChild(panel, "format")
        formatBox.listModel.index = formatBox.listModel.list.indexOf(data.format)
        compare(formatBox.comboBox.currentText, data.format)
        var quality = Items.findChild(panel, "quality")
        compare(quality.enabled, data.enabled)
        compare(Items.findChild(panel, "aspect").enabled, data.enabled)
        if (data.quality)
            compare(quality.comboBox.currentText, data.quality)
        var hint = Items.findChild(panel, "qualityHint")
        compare(hint.text, vm.qualityHint)
        if (data.hint)
            compare(hint.text, data.hint)
    }

    function test_quality_hint_follows_the_choice() {
        var panel = makePanel(true)
        var formatBox = Items.findChild(panel, "format")
        formatBox.listModel.index = formatBox.listModel.list.indexOf("YouTube Video")
        var quality = Items.findChild(panel, "quality")
        var hint = Items.findChild(panel, "qualityHint")
        quality.listModel.index = 0
        var low = hint.text
        quality.listModel.index = 2
        verify(hint.text !== low)
        compare(hint.text, panel.viewModel.qualityHint)
    }

    function test_short_slides_lower_the_transition() {
        var panel = makePanel(false)
        var vm = panel.viewModel
        vm.useAudioDuration = false
        vm.slideDuration = 6
        vm.transitionDuration = 2
        var transition = Items.findChild(panel, "transitionDuration")
        compare(transition.value, 2)
        Items.findChild(panel, "slideDuration").value = 3
        compare(vm.slideDuration, 3)
        compare(vm.transitionDuration, 1.5)
        compare(transition.value, 1.5)
    }

    // Slider values are stored to two decimals, halves up, binary noise gone.
    function test_slider_rounding_data() {
        return [
            { tag: "binary noise", slider: "transitionDuration", value: 0.1 * 3, stored: 0.3, property: "transitionDuration" },
            { tag: "half up past the binary error", slider: "slideDuration", value: 1.005, stored: 1.01, property: "slideDuration" },
            { tag: "below half", slider: "slideDuration", value: 2.344, stored: 2.34, property: "slideDuration" },
            { tag: "step", slider: "slideDuration", value: 7.5, stored: 7.5, property: "slideDuration" },
        ]
    }

    function test_slider_rounding(data) {
        var panel = makePanel(false)
        panel.viewModel.useAudioDuration = false
        panel.viewModel.slideDuration = 8
        Items.findChild(panel, data.slider).value = data.value
        compare(panel.viewModel[data.property], data.stored)
    }

    function test_name_and_folder_fields() {
        var panel = makePanel(true)
        var vm = panel.viewModel
        var name = Items.findChild(panel, "slideshowName")
        name.text = "Holiday ü"
        name.textField.editingFinished()
        compare(vm.slideshowName, "Holiday ü")

        var folder = Items.findChild(panel, "outputFolder")
        verify(!folder.textField.readOnly)
        folder.text = "/tmp/typed"
        folder.editingFinished()
        compare(vm.outputFolder, "/tmp/typed")

        dialog.folderAnswer = ""
        folder.buttonClicked()
        compare(dialog.asked, [{ folder: "/tmp/typed", caption: "Save To" }])
        compare(vm.outputFolder, "/tmp/typed")
        compare(folder.text, "/tmp/typed")

        dialog.folderAnswer = "/tmp/chosen"
        folder.buttonClicked()
        compare(vm.outputFolder, "/tmp/chosen")
        compare(folder.text, "/tmp/chosen")
    }

    function test_language_change_offers_relaunch() {
        var translator = createTemporaryObject(translatorComponent, testCase)
        var page = createTemporaryObject(generalComponent, testCase, { viewModel: null, translator: translator })
        compare(Items.findChild(page, "language").comboBox.currentText, "System")
        verify(!MessageDialog.opened)
        translator.languageChanged()
        tryVerify(function() { return MessageDialog.opened })
        compare(MessageDialog.content.title, "Language will be changed after the application relaunch.")
        compare(MessageDialog.content.description, "Please quit and open the application again.")
        var buttons = MessageDialog.content.buttons
        compare(buttons.map(function(b) { return b.text }), ["Quit Now", "Close"])
        MessageDialog.content.press(buttons[0])
        compare(dialog.quits, 1)
    }
}
