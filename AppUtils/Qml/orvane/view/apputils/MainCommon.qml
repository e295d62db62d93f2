// Product-specific parts of the family main view: its title and the items it
// adds to the help menu, after the first help item.
import QtQuick 2.15
import QtQml 2.15
import QtQuick.Controls 1.4 as QQC1

Item {
    id: root

    property string dialogTitle
    property QQC1.Menu menuItems: null
    readonly property var __mainView: {
        for (var item = parent; item; item = item.parent)
            if (item.mainView !== undefined)
                return item.mainView
        return null
    }

    function __insertMenuItems() {
        var main = __mainView
        if (!main || !main.helpMenu || !menuItems)
            return
        // A copy: inserting an item may take it out of menuItems.
        var items = []
        for (var i = 0; i < menuItems.items.length; ++i)
            items.push(menuItems.items[i])
        for (var j = 0; j < items.length; ++j)
            main.insertItemPlatform(main.helpMenu, j + 1, items[j])
    }

    Binding {
        target: root.__mainView
        property: "dialogTitle"
        value: root.dialogTitle
        when: root.__mainView !== null && root.dialogTitle.length > 0
        restoreMode: Binding.RestoreBinding
    }

    Component.onCompleted: Qt.callLater(__insertMenuItems)
}
