import QtQuick 2.15
import QtTest 1.15
import orvane.gui 1.1 as Gui
import orvane.zelvo 1.0 as Zelvo
import orvane.zelvo.gui 1.0 as ZelvoGui
import orvane.view.apputils 1.0 as AppUtils
import orvane.notification 1.0 as Notification
import orvane.test 1.0

// Every module imports and each of its types instantiates without a warning
// (the harness fails the run on any).
TestCase {
    id: testCase
    name: "Modules"
    visible: true
    width: 400
    height: 300
    when: windowShown

    QtObject { id: noAction; function trigger() {} }

    function createItem(qml) {
        var object = Qt.createQmlObject(qml, testCase, "inline")
        verify(object !== null)
        return object
    }

    function test_types_data() {
        var gui = "import QtQuick 2.15; import orvane.gui 1.1 as Gui; "
        var zelvo = "import QtQuick 2.15; import orvane.zelvo 1.0 as Zelvo; "
        var zelvoGui = "import QtQuick 2.15; import orvane.zelvo.gui 1.0 as ZelvoGui; "
        return [
            { tag: "BusyIndicator", qml: gui + "Gui.BusyIndicator { source: 'qrc:/image/spinner.gif' }" },
            { tag: "ColoredImage", qml: gui + "Gui.ColoredImage { source: 'qrc:/image/play.png'; color: 'red' }" },
            { tag: "ComboBox", qml: gui + "Gui.ComboBox { model: ['a', 'b'] }" },
            { tag: "DatePicker", qml: gui + "Gui.DatePicker {}" },
            { tag: "Delayer", qml: gui + "Gui.Delayer {}" },
            { tag: "IconButton 1.0", qml: "import QtQuick 2.15; import orvane.gui 1.0 as Gui; Gui.IconButton { iconSource: 'qrc:/image/play.png' }" },
            { tag: "IconButton 1.1", qml: gui + "Gui.IconButton { iconSource: 'qrc:/image/play.png'; tooltipText: 'x' }" },
            { tag: "Label", qml: gui + "Gui.Label { text: 'x' }" },
            { tag: "Palette", qml: gui + "Gui.Palette {}" },
            { tag: "PlainScrollHelper", qml: gui + "Flickable { id: f; Gui.PlainScrollHelper { flickable: f } }" },
            { tag: "Popup", qml: gui + "Gui.Popup {}" },
            { tag: "RoundImage", qml: gui + "Gui.RoundImage { width: 20; height: 20; source: 'qrc:/image/play.png' }" },
            { tag: "ScrollBar", qml: gui + "Gui.ScrollBar {}" },
            { tag: "SelectionLogic", qml: gui + "Gui.SelectionLogic {}" },
            { tag: "TextButton", qml: gui + "Gui.TextButton { text: 'x'; iconSource: 'qrc:/image/play.png' }" },
            { tag: "TextField", qml: gui + "Gui.TextField { placeholderText: 'x' }" },
            { tag: "TextFieldStates", qml: gui + "Gui.TextFieldStates {}" },
            { tag: "TextMetrics", qml: gui + "Gui.TextMetrics {}" },
            { tag: "ToolBarSeparator", qml: gui + "Gui.ToolBarSeparator {}" },
            { tag: "Tooltip", qml: gui + "Gui.Tooltip {}" },
            { tag: "Window", qml: gui + "Gui.Window {}" },
            { tag: "ApplicationWindow", qml: gui + "Gui.ApplicationWindow {}" },
            { tag: "ModalDialog", qml: gui + "Item { Gui.ModalDialog {} }" },
            { tag: "MediaPlayerControls", qml: zelvo + "Zelvo.MediaPlayerControls {}" },
            { tag: "MediaPlayerTimeLine", qml: zelvo + "Zelvo.MediaPlayerTimeLine {}" },
            { tag: "zelvo MainCommon", qml: zelvo + "Zelvo.MainCommon {}" },
            { tag: "Advertisement", qml: zelvoGui + "ZelvoGui.Advertisement {}" },
            { tag: "family Palette", qml: zelvoGui + "ZelvoGui.Palette {}" },
            { tag: "family Theme", qml: zelvoGui + "ZelvoGui.Theme {}" },
            { tag: "SystemButton", qml: zelvoGui + "ZelvoGui.SystemButton { text: 'x'; iconSource: 'qrc:/image/status-globe.png' }" },
            { tag: "TextFieldMenu", qml: zelvoGui + "ZelvoGui.TextFieldMenu {}" },
            { tag: "apputils MainCommon", qml: "import orvane.view.apputils 1.0 as AppUtils; AppUtils.MainCommon {}" },
            { tag: "List", qml: "import orvane.notification 1.0 as N; N.List {}" },
            { tag: "FullList", qml: "import orvane.notification 1.0 as N; N.FullList {}" },
        ]
    }

    function test_types(data) {
        var object = createItem(data.qml)
        wait(0)
        object.destroy()
    }

    function test_singletons() {
        compare(Gui.ShortcutAliases.previousTab, "Shift+Ctrl+Tab")
        compare(Gui.ShortcutAliases.nextTab, "Ctrl+Tab")
        compare(Gui.Theme.textMetrics.pixelSize, 8)
        compare(Gui.Theme.textMetrics.pixelSizeCorrection, 1)
        compare(Gui.Theme.textMetrics.h0PixelSize, 28)
        compare(Gui.Theme.palette.errorColor, "#fc461e")
        verify(Gui.SpinnerTimer.running)
        var start = Gui.SpinnerTimer.rotation
        tryVerify(function() { return Gui.SpinnerTimer.rotation >= start + 36 })
        compare((Gui.SpinnerTimer.rotation - start) % 18, 0)
    }

    function test_required_types() {
        var item = createItem("import QtQuick 2.15; import orvane.gui 1.0 as Gui; Item { Gui.MessageDialog {\n"
            + "contentComponent: Item {}\n closeButtonSource: 'qrc:/image/cross.png'; "
            + "iconSourceByType: function(t) { return '' }\n"
            + "buttonComponentByRole: function(r) { return null } } }")
        var list = createItem("import QtQuick 2.15; import orvane.gui 1.0 as Gui; ListView { id: v; "
            + "property var logic: Gui.ListViewSelectionLogic { listView: v; selectionModel: null } }")
        var media = createItem("import QtQuick 2.15; import orvane.zelvo 1.0 as Zelvo; Zelvo.MediaItemControl { "
            + "cancelAction: null; downloadAction: null; restartAction: null; pauseAction: null; playAction: null }")
        item.destroy(); list.destroy(); media.destroy()
    }

    function test_family_theme() {
        var theme = createItem("import orvane.zelvo.gui 1.0 as ZelvoGui; ZelvoGui.Theme {}")
        compare(theme.textMetrics.titlePixelSize, 8 + 2 + 1)
        compare(theme.textMetrics.smallPixelSize, 8 - 3 + 1)
        compare(theme.textMetrics.statusPixelSize, 8 - 2)
        compare(theme.textMetrics.smallerPixelSize, 8 - 4 + 1)
        compare(theme.palette.dangerColor, "#ff2b00")
        compare(theme.palette.linkColor, "#4090db")
        theme.destroy()
    }

    function test_platform_menu_bar_file_compiles() {
        var component = Qt.createComponent("qrc:/gui/qml/orvane/gui/ApplicationWindow-PlatformMenuBar.qml")
        compare(component.status, Component.Ready, component.errorString())
        var about = Qt.createComponent("qrc:/gui/qml/orvane/gui/About.qml")
        compare(about.status, Component.Ready, about.errorString())
    }
}
