// macOS only: turns the frame's Controls 1 menu bar into the native menu bar.
import QtQuick 2.15
import QtQuick.Controls 1.4 as QQC1
import Qt.labs.platform 1.1 as Platform

QtObject {
    id: root

    // Typed holders: assigning an object of another kind throws, which is how
    // the kind of a menu entry is found.
    property QQC1.MenuItem __menuItemProbe: null
    property QQC1.MenuSeparator __separatorProbe: null
    property QQC1.Menu __menuProbe: null

    property Component __menuComponent: Component { Platform.Menu {} }
    property Component __menuItemComponent: Component { Platform.MenuItem {} }
    property Component __separatorComponent: Component { Platform.MenuSeparator {} }
    property Component __menuBarComponent: Component { Platform.MenuBar {} }

    // Source menu -> platform menu, for insertItemPlatform.
    property var __converted: []

    function insertItemPlatform(sourceMenu, index, item) {
        for (var i = 0; i < __converted.length; ++i) {
            if (__converted[i].source === sourceMenu) {
                sourceMenu.insertItem(index, item)
                __convertEntry(item, __converted[i].menu, index)
                return
            }
        }
    }

    function __isKind(probe, value) {
        try {
            root[probe] = value
            root[probe] = null
            return true
        } catch (e) {
            return false
        }
    }

    function __role(text) {
        switch (text) {
        case "ApplicationSpecificRole": return Platform.MenuItem.ApplicationSpecificRole
        case "AboutRole": return Platform.MenuItem.AboutRole
        case "PreferencesRole": return Platform.MenuItem.PreferencesRole
        case "QuitRole": return Platform.MenuItem.QuitRole
        case "NoRole": return Platform.MenuItem.NoRole
        default: return Platform.MenuItem.TextHeuristicRole
        }
    }

    function __place(menu, entry, index) {
        if (index === undefined || index < 0)
            menu.addItem(entry)
        else
            menu.insertItem(index, entry)
    }

    function __convertMenu(source, parent) {
        var menu = __menuComponent.createObject(parent)
        menu.title = Qt.binding(function() { return source.title })
        menu.enabled = Qt.binding(function() { return source.enabled })
        menu.visible = Qt.binding(function() { return source.visible })
        menu.aboutToShow.connect(source.aboutToShow)
        menu.aboutToHide.connect(source.aboutToHide)
        __converted.push({ source: source, menu: menu })
        for (var i = 0; i < source.items.length; ++i)
            __convertEntry(source.items[i], menu)
        return menu
    }

    function __convertEntry(source, menu, index) {
        if (__isKind("__menuProbe", source)) {
            var submenu = __convertMenu(source, menu)
            if (index === undefined || index < 0)
                menu.addMenu(submenu)
            else
                menu.insertMenu(index, submenu)
        } else if (__isKind("__separatorProbe", source)) {
            var separator = __separatorComponent.createObject(menu)
            separator.visible = Qt.binding(function() { return source.visible })
            __place(menu, separator, index)
        } else if (__isKind("__menuItemProbe", source)) {
            var item = __menuItemComponent.createObject(menu)
            item.text = Qt.binding(function() { return source.text })
            item.enabled = Qt.binding(function() { return source.enabled })
            item.visible = Qt.binding(function() { return source.visible })
            item.checkable = Qt.binding(function() { return source.checkable })
            item.checked = Qt.binding(function() { return source.checked })
            if (source.nativeShortcut !== undefined)
                item.shortcut = Qt.binding(function() { return source.nativeShortcut })
            if (source.role !== undefined)
                item.role = __role(source.role)
            item.triggered.connect(function() { source.trigger() })
            __place(menu, item, index)
        }
    }

    function createPlatfromMenuBar(defaultMenuBar, parent) {
        var menuBar = __menuBarComponent.createObject(parent)
        for (var i = 0; i < defaultMenuBar.menus.length; ++i)
            menuBar.addMenu(__convertMenu(defaultMenuBar.menus[i], menuBar))
        return menuBar
    }
}
