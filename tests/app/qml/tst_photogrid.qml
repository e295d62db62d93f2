import QtQuick 2.15
import QtTest 1.15
import orvane.application 1.0
import orvane.gui.marlo.singletones 1.0
import orvane.multimedia 1.0
import "../../../app/Qml" as App

// The storyboard screen over stand-in view models that record the calls.
TestCase {
    id: testCase
    name: "PhotoGrid"
    visible: true
    width: 950
    height: 640
    when: windowShown

    Component {
        id: mainComponent
        QtObject {
            property var calls: []
            function record(call) { calls = calls.concat([call]) }

            property QtObject storyboardViewModel: QtObject {
                property ListModel slides: ListModel {}
                property int index: -1
                property bool loading: false
                property bool rotateSlideCwEnabled: index >= 0
                property bool rotateSlideAcwEnabled: index >= 0
                property bool removeSlideEnabled: index >= 0
                readonly property bool clearEnabled: slides.count > 0
                function addSlide(path) { record("addSlide " + path) }
                function insertSlide(path) { record("insertSlide " + path) }
                function moveSlide(from, to) { record("moveSlide " + from + " " + to) }
                function rotateSlideCw() { record("rotateSlideCw") }
                function rotateSlideAcw() { record("rotateSlideAcw") }
                function removeSlide() { record("removeSlide") }
                function clear() { record("clear storyboard") }
            }
            property QtObject musicViewModel: QtObject {
                property string filePath
                readonly property string fileName: filePath.replace(/.*\//, "")
                property bool loading: false
                readonly property bool clearEnabled: filePath !== ""
                function clear() { record("clear music") }
            }
            property QtObject settingsViewModel: QtObject {
                property bool needClarify: false
            }
            property QtObject convertViewModel: QtObject {
                property int state: ConvertViewModel.StopState
            }
            property QtObject playerViewModel: QtObject {
                property var surface: null
                property int surfaceHeight: -1
                function initialize() { record("preview initialize") }
                function deinitialize() { record("preview deinitialize") }
                property QtObject player: QtObject {
                    property int state: Player.PauseState
                    readonly property real minTime: 0
                    readonly property real maxTime: 9000
                    property real time: 0
                    readonly property int minVolume: 0
                    readonly property int volume: 70
                    property bool muted: false
                }
            }
        }
    }

    // The preview as the main window hands it to the grid.
    Component {
        id: previewGridComponent
        App.PhotoGrid {
            width: testCase.width
            height: testCase.height
            locked: false
            previewSource: Qt.resolvedUrl("../../../app/Qml/Player.qml")
        }
    }

    Component {
        id: dialogComponent
        QtObject {
            property var answer: []
            property var asked: []
            function showOpenDialog(single, filters) {
                asked = asked.concat([{ single: single, filters: filters }])
                return answer
            }
        }
    }

    Component {
        id: gridComponent
        App.PhotoGrid {
            width: testCase.width
            height: testCase.height
            locked: false
        }
    }

    Component {
        id: slideComponent
        QtObject { property string photoId: ""; property bool missing: false }
    }

    function makeGrid(slideCount) {
        var main = createTemporaryObject(mainComponent, testCase)
        var dialog = createTemporaryObject(dialogComponent, testCase)
        var grid = createTemporaryObject(gridComponent, testCase, { viewModel: main, dialog: dialog })
        for (var i = 0; i < slideCount; ++i)
            main.storyboardViewModel.slides.append({ object: createTemporaryObject(slideComponent, testCase) })
        tryCompare(grid, "itemCount", slideCount)
        return grid
    }

    function findChild(item, objectName) {
        var children = item.children
        for (var i = 0; i < children.length; ++i) {
            if (children[i].objectName === objectName)
                return children[i]
            var found = findChild(children[i], objectName)
            if (found)
                return found
        }
        return null
    }

    function cleanup() {
        if (MessageDialog.opened)
            MessageDialog.closeDialog()
    }

    // Which actions are enabled, by the lock, the loading flags, slides and
    // a current slide, and the render state.
    function test_enabled_actions_data() {
        var all = ["addSlidesAction", "insertSlidesAction", "rotateSlideCwAction", "removeSlideAction",
                   "clearSlidesAction", "makeAction", "showPreviewAction", "newSlideshowAction", "musicAction",
                   "clearMusicAction"]
        function row(tag, setup, enabled) {
            var expected = {}
            for (var i = 0; i < all.length; ++i)
                expected[all[i]] = enabled.indexOf(all[i]) >= 0
            return { tag: tag, setup: setup, expected: expected }
        }
        return [
            row("empty", { slides: 0 }, ["addSlidesAction", "musicAction"]),
            row("slides", { slides: 3 },
                ["addSlidesAction", "clearSlidesAction", "makeAction", "showPreviewAction", "newSlideshowAction",
                 "musicAction"]),
            row("slides, current, music", { slides: 3, index: 1, music: "/m/a.mp3" },
                ["addSlidesAction", "insertSlidesAction", "rotateSlideCwAction", "removeSlideAction",
                 "clearSlidesAction", "makeAction", "showPreviewAction", "newSlideshowAction", "musicAction",
                 "clearMusicAction"]),
            row("music only", { slides: 0, music: "/m/a.mp3" },
                ["addSlidesAction", "newSlideshowAction", "musicAction", "clearMusicAction"]),
            row("storyboard loading", { slides: 3, storyboardLoading: true },
                ["addSlidesAction", "clearSlidesAction", "newSlideshowAction", "musicAction"]),
            row("music loading", { slides: 3, musicLoading: true, music: "/m/a.mp3" },
                ["addSlidesAction", "clearSlidesAction", "newSlideshowAction", "musicAction", "clearMusicAction"]),
            row("render done", { slides: 3, state: ConvertViewModel.DoneState },
                ["addSlidesAction", "clearSlidesAction", "showPreviewAction", "newSlideshowAction", "musicAction"]),
            row("locked", { slides: 3, index: 1, music: "/m/a.mp3", locked: true }, []),
        ]
    }

    function test_enabled_actions(data) {
        var grid = makeGrid(data.setup.slides)
        var storyboard = grid.viewModel.storyboardViewModel
        storyboard.index = data.setup.index !== undefined ? data.setup.index : -1
        storyboard.loading = !!data.setup.storyboardLoading
        grid.viewModel.musicViewModel.filePath = data.setup.music || ""
        grid.viewModel.musicViewModel.loading = !!data.setup.musicLoading
        if (data.setup.state !== undefined)
            grid.viewModel.convertViewModel.state = data.setup.state
        grid.locked = !!data.setup.locked
        for (var name in data.expected)
            compare(grid[name].enabled, data.expected[name], "enabled of " + name)
        compare(findChild(grid, "makeButton").shown, data.expected.makeAction && data.setup.slides > 0)
        compare(findChild(grid, "placeholder").visible, data.setup.slides === 0)
        compare(findChild(grid, "gridBackground").enabled, data.setup.slides > 0)
        compare(findChild(grid, "fileDropArea").enabled, !data.setup.locked)
    }

    function test_add_file_data() {
        return [
            { tag: "photo", path: "/p/photo.JPG", call: "addSlide /p/photo.JPG" },
            { tag: "music", path: "/p/song.mp3", music: "/p/song.mp3" },
            { tag: "music in capitals", path: "/p/SONG.MP3", music: "/p/SONG.MP3" },
            { tag: "aac", path: "/p/a.aac", music: "/p/a.aac" },
            { tag: "ac3", path: "/p/a.Ac3", music: "/p/a.Ac3" },
            { tag: "folder", path: "/p/holiday", call: "addSlide /p/holiday" },
            { tag: "mp3 in the folder name", path: "/p/x.mp3/photo.jpg", call: "addSlide /p/x.mp3/photo.jpg" },
        ]
    }

    function test_add_file(data) {
        var grid = makeGrid(0)
        grid.addFile(data.path)
        compare(grid.viewModel.musicViewModel.filePath, data.music || "")
        compare(grid.viewModel.calls, data.call ? [data.call] : [])
    }

    // Dropped URLs become local paths in drop order; other schemes are ignored.
    function test_drop_urls() {
        var grid = makeGrid(0)
        grid.__dropUrls(["file:///home/u/My%20Photos/caf%C3%A9%201.jpg", "https://example.com/a.jpg",
                         "file:///home/u/%D1%84%D0%BE%D1%82%D0%BE.jpeg", "file:///home/u/Song%20Two.FLAC",
                         "file:///home/u/100%25.jpg"])
        compare(grid.viewModel.calls, ["addSlide /home/u/My Photos/café 1.jpg", "addSlide /home/u/фото.jpeg",
                                       "addSlide /home/u/100%.jpg"])
        compare(grid.viewModel.musicViewModel.filePath, "/home/u/Song Two.FLAC")
    }

    function test_add_slides_through_the_dialog() {
        var grid = makeGrid(2)
        grid.dialog.answer = ["/a/1.jpg", "/a/2.jpg"]
        grid.addSlidesAction.trigger()
        compare(grid.dialog.asked.length, 1)
        compare(grid.dialog.asked[0].single, false)
        compare(grid.dialog.asked[0].filters, "Image Files (*.jpg *.jpeg)\nAll Files (*.*)")
        grid.viewModel.storyboardViewModel.index = 1
        grid.insertSlidesAction.trigger()
        compare(grid.viewModel.calls, ["addSlide /a/1.jpg", "addSlide /a/2.jpg", "insertSlide /a/1.jpg",
                                       "insertSlide /a/2.jpg"])
        grid.dialog.answer = []
        grid.musicAction.trigger()
        compare(grid.dialog.asked[2].single, true)
        compare(grid.viewModel.musicViewModel.filePath, "")
        grid.dialog.answer = ["/m/x.ogg"]
        grid.musicAction.trigger()
        compare(grid.viewModel.musicViewModel.filePath, "/m/x.ogg")
    }

    function test_make_data() {
        return [
            { tag: "clarify first", needClarify: true, settings: 1, render: 0 },
            { tag: "render at once", needClarify: false, settings: 0, render: 1 },
        ]
    }

    function test_make(data) {
        var grid = makeGrid(2)
        grid.viewModel.settingsViewModel.needClarify = data.needClarify
        var settings = createTemporaryObject(spyComponent, testCase, { target: grid, signalName: "settingsRequested" })
        var render = createTemporaryObject(spyComponent, testCase, { target: grid, signalName: "startRenderRequested" })
        grid.showPreviewAction.trigger()
        verify(grid.previewVisible)
        grid.makeAction.trigger()
        verify(!grid.previewVisible)
        verify(grid.startSlideShow)
        compare(settings.count, data.settings)
        compare(render.count, data.render)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function test_new_slideshow_asks_then_clears() {
        var grid = makeGrid(2)
        grid.viewModel.musicViewModel.filePath = "/m/a.mp3"
        grid.newSlideshowAction.trigger()
        verify(MessageDialog.opened)
        var buttons = MessageDialog.content.buttons
        compare(buttons.map(function(b) { return b.text }), ["Create", "Cancel"])
        compare(grid.viewModel.calls, [])
        MessageDialog.content.press(buttons[0])
        verify(!MessageDialog.opened)
        compare(grid.viewModel.calls, ["clear storyboard", "clear music"])
    }

    function test_toolbar_minimized_while_empty() {
        var grid = makeGrid(0)
        var toolBar = findChild(grid, "toolBar")
        verify(toolBar.minimized)
        verify(findChild(toolBar, "plusButton").visible)
        verify(!findChild(toolBar, "addButton").visible)
        verify(!findChild(toolBar, "centreGroup").visible)
        verify(!findChild(toolBar, "previewSwitch").visible)
        grid.viewModel.storyboardViewModel.slides.append({ object: createTemporaryObject(slideComponent, testCase) })
        tryCompare(toolBar, "minimized", false)
        verify(findChild(toolBar, "centreGroup").visible)
        compare(findChild(toolBar, "itemCountLabel").text, "1 item(s) ·")
        compare(findChild(toolBar, "musicName").text, "Browse...")
        grid.viewModel.musicViewModel.filePath = "/m/Tune.mp3"
        compare(findChild(toolBar, "musicName").text, "Tune.mp3")
    }

    // A slide whose photo file is gone shows the placeholder mark, and only it.
    function test_missing_photo_is_marked() {
        var grid = makeGrid(2)
        var view = findChild(grid, "grid")
        waitForRendering(view)
        var slides = grid.viewModel.storyboardViewModel.slides
        slides.get(1).object.missing = true
        verify(!findChild(view.itemAtIndex(0), "missingMark").visible)
        var mark = findChild(view.itemAtIndex(1), "missingMark")
        verify(mark.visible)
        verify(mark.width > 0 && mark.height > 0)
        slides.get(1).object.missing = false
        verify(!mark.visible)
    }

    // A tile dragged over another cell moves the slide as soon as it enters.
    function test_drag_reorders() {
        var grid = makeGrid(4)
        var view = findChild(grid, "grid")
        waitForRendering(view)
        var first = view.itemAtIndex(0)
        var third = view.itemAtIndex(2)
        verify(first && third)
        var from = first.mapToItem(grid, first.width / 2, first.height / 2)
        var to = third.mapToItem(grid, third.width / 2, third.height / 2)
        mousePress(grid, from.x, from.y)
        for (var step = 1; step <= 12; ++step)
            mouseMove(grid, from.x + (to.x - from.x) * step / 12, from.y + (to.y - from.y) * step / 12)
        mouseRelease(grid, to.x, to.y)
        verify(grid.viewModel.calls.indexOf("moveSlide 0 2") >= 0, grid.viewModel.calls.join(", "))
    }

    // Right-clicking empty space clears the current slide and opens the menu
    // without the entries that need a slide.
    function test_background_right_click() {
        var grid = makeGrid(2)
        grid.viewModel.storyboardViewModel.index = 1
        var view = findChild(grid, "grid")
        mouseClick(view, view.width - 40, view.height - 40, Qt.RightButton)
        compare(grid.viewModel.storyboardViewModel.index, -1)
        var menu = grid.slideMenuLoader.item
        verify(menu && menu.opened)
        var shown = []
        for (var i = 0; i < menu.count; ++i) {
            var item = menu.itemAt(i)
            if (item.visible && item.text)
                shown.push(item.text)
        }
        compare(shown, ["Add Photos to the End...", "Remove All"])
        menu.close()
    }

    // The panel opens on the preview action, below the toolbar at the right;
    // its close button and any editing action close it and stop the player.
    function test_preview_panel() {
        var main = createTemporaryObject(mainComponent, testCase)
        var grid = createTemporaryObject(previewGridComponent, testCase, { viewModel: main })
        main.storyboardViewModel.slides.append({ object: createTemporaryObject(slideComponent, testCase) })
        tryCompare(grid, "itemCount", 1)
        var loader = findChild(grid, "previewLoader")
        grid.showPreviewAction.trigger()
        verify(loader.item)
        compare(loader.item.viewModel, main.playerViewModel)
        compare(main.calls, ["preview initialize"])
        verify(main.playerViewModel.surface !== null)
        compare(main.playerViewModel.surfaceHeight, 206)
        compare(loader.x + loader.width, grid.width - 32)
        waitForRendering(loader.item)
        mouseClick(findChild(loader.item, "closeButton"))
        compare(grid.previewVisible, false)
        tryCompare(main, "calls", ["preview initialize", "preview deinitialize"])
        verify(!loader.item)

        main.storyboardViewModel.index = 0
        grid.showPreviewAction.trigger()
        verify(loader.item)
        grid.rotateSlideCwAction.trigger()
        compare(grid.previewVisible, false)
        tryCompare(main, "calls", ["preview initialize", "preview deinitialize", "preview initialize",
                                   "preview deinitialize", "rotateSlideCw"])
    }
}
