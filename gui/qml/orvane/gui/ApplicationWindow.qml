// Frame of a main view: menu bar, tool bar, content and status bar areas.
// On Linux and Windows the Controls 1 menu bar is drawn inside the window;
// on macOS (enablePlatformMenuBar) it becomes the native menu bar.
import QtQuick 2.15
import QtQml 2.15
import QtQuick.Window 2.15 as QW
import QtQuick.Controls 1.4 as QQC1
import orvane.base 1.0 as Base
import orvane.gui 1.0

Window {
    id: root

    property bool enablePlatformMenuBar: false
    property QQC1.MenuBar menuBar: null
    property Item toolBar: null
    property Item statusBar: null
    default property alias content: contentArea.data
    readonly property bool __isMac: Base.Platform.isMac()
    // Non-null once the menu bar was converted into the platform menu bar.
    property var __platformMenuBar: null
    readonly property bool __menuBarInWindow: menuBar !== null && !menuBar.__isNative && !__platformMenuBar

    readonly property var __window: typeof windowContext !== "undefined" ? windowContext : null
    readonly property bool __windowShown: __window !== null && __window.visibility !== QW.Window.Hidden
                                          && __window.visibility !== QW.Window.Minimized

    signal dialogCloseRequested()

    readonly property QQC1.Action minimizeAction: QQC1.Action {
        text: qsTr("Minimise")
        enabled: root.__windowShown
        onTriggered: root.__window.visibility = root.__window.visibility === QW.Window.Minimized
                     ? QW.Window.AutomaticVisibility : QW.Window.Minimized
    }
    readonly property QQC1.Action zoomAction: QQC1.Action {
        text: qsTr("Zoom")
        enabled: root.__windowShown
        onTriggered: root.__window.visibility = root.__window.visibility === QW.Window.Maximized
                     ? QW.Window.AutomaticVisibility : QW.Window.Maximized
    }
    readonly property QQC1.Action fullScreenAction: QQC1.Action {
        readonly property bool fullScreen: root.__window !== null && root.__window.visibility === QW.Window.FullScreen
        text: fullScreen ? qsTr("Exit Full Screen") : qsTr("Enter Full Screen")
        shortcut: root.__isMac ? "" : StandardKey.FullScreen
        enabled: root.__window !== null
        onTriggered: root.__window.visibility = fullScreen ? QW.Window.Windowed : QW.Window.FullScreen
    }

    property QQC1.Menu windowMenu: QQC1.Menu {
        id: windowMenu
        title: qsTr("Window")
        visible: root.__isMac

        QQC1.MenuItem {
            property var nativeShortcut: "Ctrl+M"
            text: root.minimizeAction.text
            enabled: windowMenu.visible && root.minimizeAction.enabled
            onTriggered: Qt.callLater(root.minimizeAction.trigger)
        }
        QQC1.MenuItem {
            text: root.zoomAction.text
            enabled: windowMenu.visible && root.zoomAction.enabled
            onTriggered: Qt.callLater(root.zoomAction.trigger)
        }
        QQC1.MenuItem {
            property string role: "NoRole"
            property var nativeShortcut: StandardKey.FullScreen
            text: root.fullScreenAction.text
            enabled: windowMenu.visible && root.fullScreenAction.enabled
            onTriggered: Qt.callLater(root.fullScreenAction.trigger)
        }
        QQC1.MenuSeparator {}
        QQC1.MenuItem {
            property var nativeShortcut: StandardKey.Close
            text: qsTr("Close")
            enabled: windowMenu.visible && root.__windowShown
            onTriggered: Qt.callLater(root.dialogCloseRequested)
        }
    }

    // Inserts an item into a menu of the menu bar, in the platform menu bar
    // too once there is one (the product's help-menu items come this way).
    function insertItemPlatform(menu, index, item) {
        if (__platformMenuBar)
            platformMenuBarLoader.item.insertItemPlatform(menu, index, item)
        else
            menu.insertItem(index, item)
    }

    function __bindNativeShortcuts(items) {
        for (var i = 0; i < items.length; ++i) {
            var item = items[i]
            if (item.items !== undefined && item.type === QQC1.MenuItemType.Menu)
                __bindNativeShortcuts(item.items)
            else if (item.nativeShortcut !== undefined && item.shortcut !== undefined)
                item.shortcut = Qt.binding(function(source) {
                    return function() { return source.nativeShortcut }
                }(item))
        }
    }

    Component.onCompleted: {
        // A frame without a menu bar has nothing to walk.
        if (!menuBar)
            return
        if (platformMenuBarLoader.item) {
            menuBar.__isNative = false
            menuBar.__parentWindow = null
            __platformMenuBar = platformMenuBarLoader.item.createPlatfromMenuBar(menuBar, root)
            return
        }
        menuBar.__isNative = false
        __bindNativeShortcuts(menuBar.menus)
    }

    // The in-window menu bar opens its menus in the window showing the frame.
    readonly property var __quickWindow: visible ? QW.Window.window : null
    Binding {
        target: root.menuBar
        property: "__parentWindow"
        value: root.__quickWindow
        when: root.menuBar !== null && !root.__platformMenuBar && root.__quickWindow !== null
        restoreMode: Binding.RestoreBinding
    }

    Loader {
        id: platformMenuBarLoader
        active: root.enablePlatformMenuBar && root.__isMac
        source: active ? "qrc:/gui/qml/orvane/gui/ApplicationWindow-PlatformMenuBar.qml" : ""
    }

    Item {
        id: menuBarArea
        width: parent.width
        height: root.__menuBarInWindow && root.menuBar.__contentItem ? root.menuBar.__contentItem.height : 0
        z: 1
    }

    Binding {
        target: root.menuBar ? root.menuBar.__contentItem : null
        property: "parent"
        value: menuBarArea
        when: root.__menuBarInWindow
        restoreMode: Binding.RestoreBinding
    }

    Item {
        id: toolBarArea
        anchors { top: menuBarArea.bottom; left: parent.left; right: parent.right }
        height: childrenRect.height
    }

    Item {
        id: contentArea
        anchors { top: toolBarArea.bottom; bottom: statusBarArea.top; left: parent.left; right: parent.right }
    }

    Item {
        id: statusBarArea
        anchors { bottom: parent.bottom; left: parent.left; right: parent.right }
        height: childrenRect.height
    }

    Binding { target: root.toolBar; property: "parent"; value: toolBarArea; when: root.toolBar !== null; restoreMode: Binding.RestoreBinding }
    Binding { target: root.statusBar; property: "parent"; value: statusBarArea; when: root.statusBar !== null; restoreMode: Binding.RestoreBinding }
}
