import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import orvane.application 1.0
import orvane.gui 1.1 as Gui
import orvane.test 1.0
import "../../../app/Qml" as App
import "items.js" as Items

// The photo library screen over a stand-in library and stack that record the
// calls; the stack's photos are rows of a plain model with the base
// library's selection model.
TestCase {
    id: testCase
    name: "PhotoLibraryScreen"
    visible: true
    width: 950
    height: 640
    when: windowShown

    Component {
        id: libraryComponent
        QtObject {
            property var calls: []
            property QtObject photoStack: null
            function addInstagram(name) { calls = calls.concat(["addInstagram " + name]) }
            function addSelected() { calls = calls.concat(["addSelected"]) }
            function reset() { calls = calls.concat(["reset"]) }
        }
    }
    Component {
        id: stackComponent
        QtObject {
            property var calls: []
            property bool stackInitialized: true
            property string title: "harbour_views"
            property string profilePic: ""
            property int photosCount: 6
            property int state: PhotoStackViewModel.DoneState
            property int error: 0
            property var lastUpdateTime: new Date()
            property SelectionFixture fixture: SelectionFixture { count: 7 }
            readonly property var photos: fixture.model
            readonly property var photosSelection: fixture.selectionModel
            function update() { calls = calls.concat(["update"]) }
            function stop() { calls = calls.concat(["stop"]) }
        }
    }
    Component {
        id: pageComponent
        App.PhotoLibrary { width: testCase.width; height: testCase.height }
    }
    SignalSpy { id: closeSpy; signalName: "closeRequested" }

    function makePage(stackProperties) {
        var library = createTemporaryObject(libraryComponent, testCase)
        if (stackProperties !== undefined)
            library.photoStack = createTemporaryObject(stackComponent, testCase, stackProperties)
        var page = createTemporaryObject(pageComponent, testCase, { viewModel: library })
        verify(page)
        closeSpy.clear()
        closeSpy.target = page
        waitForRendering(page)
        return page
    }
    function child(page, name) {
        var item = Items.findChild(page, name)
        verify(item, name)
        return item
    }
    function shown(page, name) {
        var item = child(page, name)
        return item.visible && item.opacity > 0
    }

    function test_screen_per_state_data() {
        return [
            { tag: "no stack", stack: undefined, query: true, spinner: false, refresh: false, update: false,
              errorIcon: false, grid: false },
            { tag: "name resolving", stack: { stackInitialized: false, state: PhotoStackViewModel.LoadState,
              photosCount: 0 }, query: true, spinner: false, refresh: false, update: false, errorIcon: false,
              grid: false },
            { tag: "fetching", stack: { state: PhotoStackViewModel.LoadState }, query: false, spinner: true,
              refresh: false, update: false, errorIcon: false, grid: true },
            { tag: "done", stack: { state: PhotoStackViewModel.DoneState }, query: false, spinner: false,
              refresh: true, update: true, errorIcon: false, grid: true },
            { tag: "failed", stack: { state: PhotoStackViewModel.ErrorState, error: PhotoStackViewModel.PrivateUserError },
              query: false, spinner: false, refresh: true, update: false, errorIcon: true, grid: true },
            { tag: "done without photos", stack: { state: PhotoStackViewModel.DoneState }, photos: 0,
              query: false, spinner: false, refresh: true, update: true, errorIcon: false, grid: false },
        ]
    }
    function test_screen_per_state(data) {
        var page = makePage(data.stack)
        if (data.photos !== undefined)
            page.viewModel.photoStack.fixture.count = data.photos
        compare(shown(page, "searchBox"), data.query)
        compare(shown(page, "downloadButton"), data.query)
        compare(shown(page, "title"), !data.query)
        compare(shown(page, "profilePicture"), !data.query)
        compare(shown(page, "spinner"), data.spinner)
        compare(shown(page, "stopButton"), data.spinner)
        compare(shown(page, "refreshButton"), data.refresh)
        compare(shown(page, "lastUpdate"), data.update)
        compare(shown(page, "errorIcon"), data.errorIcon)
        compare(shown(page, "photoGrid"), data.grid)
        compare(shown(page, "placeholder"), !data.grid)
        compare(shown(page, "addPhotosButton"), false)
    }

    // Leaving resets the library: the stack goes while the grid and the
    // toolbar still show it (any binding error fails the run).
    function test_the_stack_going_away_shows_the_query_again() {
        var page = makePage({ state: PhotoStackViewModel.LoadState })
        verify(shown(page, "photoGrid"))
        page.viewModel.photoStack = null
        verify(shown(page, "searchBox"))
        verify(shown(page, "placeholder"))
        verify(!shown(page, "title"))
    }

    // The picture decoded at its natural size already, as after an earlier
    // showing whose decode beat the layout.
    Image { id: decodedBefore; fillMode: Image.PreserveAspectFit; asynchronous: true; sourceSize: Qt.size(0, 0) }

    // A source opened again (its name typed on a new page) shows its picture
    // at once, before the toolbar's layout has sized it: the picture is
    // decoded at 20 by 20 and nothing reloads it in a loop (that overflowed
    // the stack).
    function test_a_source_opened_again_shows_its_picture_data() {
        return [
            { tag: "failed", state: PhotoStackViewModel.ErrorState },
            { tag: "stored unfinished", state: PhotoStackViewModel.LoadState },
        ]
    }
    function test_a_source_opened_again_shows_its_picture(data) {
        var picture = "qrc:/image/application-logo.png"
        decodedBefore.source = picture
        tryCompare(decodedBefore, "status", Image.Ready)
        var page = makePage()
        page.viewModel.photoStack = createTemporaryObject(stackComponent, testCase,
                                                          { state: data.state, profilePic: picture })
        var image = child(page, "profilePicture")
        tryCompare(image, "status", Image.Ready)
        compare([image.width, image.height], [20, 20])
        compare(image.sourceSize, Qt.size(Math.round(20 * Screen.devicePixelRatio), Math.round(20 * Screen.devicePixelRatio)))
        decodedBefore.source = ""
    }

    function test_download_needs_text_and_passes_it_as_typed() {
        var page = makePage()
        var box = child(page, "searchBox")
        var button = child(page, "downloadButton")
        verify(!button.enabled)
        box.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(page.viewModel.calls, [])

        box.text = "@Harbour_Views"
        verify(button.enabled)
        keyClick(Qt.Key_Return)
        compare(page.viewModel.calls, ["addInstagram @Harbour_Views"])
        compare(box.contentState, Gui.TextFieldStates.LoadingState)
        compare(box.text, "@Harbour_Views")
    }

    function test_an_unknown_name_is_explained_and_the_box_stays_editable() {
        var page = makePage()
        var box = child(page, "searchBox")
        box.text = "nobody_here"
        box.forceActiveFocus()
        keyClick(Qt.Key_Return)
        var stack = createTemporaryObject(stackComponent, testCase,
                                          { stackInitialized: false, state: PhotoStackViewModel.LoadState })
        page.viewModel.photoStack = stack
        stack.error = PhotoStackViewModel.InvalidUserError
        stack.state = PhotoStackViewModel.ErrorState
        compare(box.contentState, Gui.TextFieldStates.DefaultState)
        verify(shown(page, "searchBox"))
        verify(box.enabled)
        var error = child(page, "queryError")
        verify(error.visible)
        compare(error.text, "Can\u2019t download content from the account because it doesn\u2019t exist")
    }

    // However long the title, it gives way: it elides, and the count and
    // the controls after it stay whole inside the toolbar.
    function test_a_long_title_elides_and_keeps_the_controls_in_the_window_data() {
        return [
            { tag: "done", state: PhotoStackViewModel.DoneState, controls: ["photoCount", "lastUpdate", "refreshButton"] },
            { tag: "failed", state: PhotoStackViewModel.ErrorState, controls: ["photoCount", "errorIcon", "refreshButton"] },
            { tag: "fetching", state: PhotoStackViewModel.LoadState, controls: ["photoCount", "stopButton"] },
        ]
    }
    function test_a_long_title_elides_and_keeps_the_controls_in_the_window(data) {
        var page = makePage({ state: data.state, title: "a".repeat(5000), photosCount: 1500 })
        var toolBar = child(page, "photoLibraryToolBar")
        var title = child(page, "title")
        waitForRendering(toolBar)
        verify(title.truncated)
        var titleEnd = title.mapToItem(toolBar, title.width, 0).x
        for (var name of data.controls) {
            var item = child(page, name)
            verify(item.visible, name)
            var left = item.mapToItem(toolBar, 0, 0).x
            verify(left >= titleEnd, name + " starts at " + left + ", the title ends at " + titleEnd)
            verify(left + item.width <= toolBar.width - 22, name + " ends at " + (left + item.width))
            if (item.truncated !== undefined)
                verify(!item.truncated, name)
        }
    }

    function test_photo_count_text_data() {
        return [
            { tag: "none", count: 0, shown: false },
            { tag: "999", count: 999, shown: true, number: "999" },
            { tag: "1500", count: 1500, shown: true, number: "1.5k" },
        ]
    }
    function test_photo_count_text(data) {
        var page = makePage({ photosCount: data.count })
        var count = child(page, "photoCount")
        compare(count.visible, data.shown)
        if (data.shown) {
            verify(count.text.indexOf(data.number) === 0, count.text)
            verify(count.text.indexOf("<") < 0, count.text)
        }
    }

    function test_error_descriptions_data() {
        return [
            { tag: "private", error: PhotoStackViewModel.PrivateUserError,
              text: "Can\u2019t download content from the account because it\u2019s private" },
            { tag: "invalid", error: PhotoStackViewModel.InvalidUserError,
              text: "Can\u2019t download content from the account because it doesn\u2019t exist" },
            { tag: "disk", error: 5, text: "Impossible to download" },
            { tag: "parse", error: 1, text: "Impossible to download" },
        ]
    }
    function test_error_descriptions(data) {
        var page = makePage({ state: PhotoStackViewModel.ErrorState, error: data.error })
        var toolBar = child(page, "photoLibraryToolBar")
        compare(toolBar.stackErrorDescription(page.viewModel.photoStack), data.text)
        page.viewModel.photoStack.state = PhotoStackViewModel.DoneState
        compare(toolBar.stackErrorDescription(page.viewModel.photoStack), "")
        compare(toolBar.stackErrorDescription(null), "")
    }

    function test_last_update_text() {
        var page = makePage({ lastUpdateTime: new Date() })
        // "Updated recently" holds within the update's own second: read again
        // when the clock passed a second boundary between the set and the read.
        var text
        for (var reading = new Date(0); Math.floor(Date.now() / 1000) !== Math.floor(reading.getTime() / 1000);) {
            reading = new Date()
            page.viewModel.photoStack.lastUpdateTime = reading
            text = child(page, "lastUpdate").text
        }
        compare(text, "Updated recently")
        page.viewModel.photoStack.lastUpdateTime = new Date(Date.now() - 61000)
        text = child(page, "lastUpdate").text
        verify(text.indexOf("Updated ") === 0 && text !== "Updated recently", text)
        page.viewModel.photoStack.lastUpdateTime = new Date(NaN)
        compare(child(page, "lastUpdate").text, "")
    }

    function test_update_control_stops_a_fetch_and_refreshes_otherwise() {
        var page = makePage({ state: PhotoStackViewModel.LoadState })
        mouseClick(child(page, "stopButton"))
        page.viewModel.photoStack.state = PhotoStackViewModel.DoneState
        mouseClick(child(page, "refreshButton"))
        compare(page.viewModel.photoStack.calls, ["stop", "update"])
    }

    function tileCenter(grid, row) {
        var cellsPerRow = Math.floor(grid.width / grid.cellWidth)
        return { x: (row % cellsPerRow) * grid.cellWidth + 84, y: 17 + Math.floor(row / cellsPerRow) * grid.cellHeight + 84 }
    }

    function test_clicks_select_and_add_photos_follows_the_selection() {
        var page = makePage({})
        var grid = child(page, "photoGrid")
        var fixture = page.viewModel.photoStack.fixture
        var add = child(page, "addPhotosButton")
        var p = tileCenter(grid, 0)
        mouseClick(grid, p.x, p.y)
        compare(fixture.selectedRows(), [0])
        tryCompare(add, "opacity", 1)
        p = tileCenter(grid, 2)
        mouseClick(grid, p.x, p.y, Qt.LeftButton, Qt.ShiftModifier)
        compare(fixture.selectedRows(), [0, 1, 2])
        // A right click adds an unselected tile before its menu opens.
        p = tileCenter(grid, 4)
        mouseClick(grid, p.x, p.y, Qt.RightButton)
        compare(fixture.selectedRows(), [0, 1, 2, 4])
        keyClick(Qt.Key_Escape)
        // Left clicks on selected tiles unselect them; the button goes with the last.
        for (var row of [0, 1, 2, 4]) {
            p = tileCenter(grid, row)
            mouseClick(grid, p.x, p.y)
        }
        compare(fixture.selectedRows(), [])
        tryCompare(add, "opacity", 0)
    }

    function test_add_photos_hands_over_then_closes_and_leaving_resets() {
        var page = makePage({})
        var grid = child(page, "photoGrid")
        var p = tileCenter(grid, 1)
        mouseClick(grid, p.x, p.y)
        var add = child(page, "addPhotosButton")
        tryCompare(add, "opacity", 1)
        mouseClick(add)
        compare(page.viewModel.calls, ["addSelected"])
        compare(closeSpy.count, 1)
        var library = page.viewModel
        page.destroy()
        tryCompare(library, "calls", ["addSelected", "reset"])
    }
}
