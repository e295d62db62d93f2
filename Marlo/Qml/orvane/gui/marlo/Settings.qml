// The preferences window: a side bar of pages beside the current page.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

FocusScope {
    id: root

    property var model: []
    property int selectedTabIndex: 0
    property var viewModel: null
    property real windowHeight: parent ? parent.height : 692
    readonly property var currentPage: model && model.length > selectedTabIndex ? model[selectedTabIndex] : null

    signal closeRequested()

    implicitWidth: 800
    implicitHeight: Math.min(windowHeight - 90, 602)
    Behavior on implicitHeight { NumberAnimation { duration: 100 } }

    SideBar {
        id: sideBar
        width: 200
        height: parent.height
        tabsModel: root.model
        selectedIndex: root.selectedTabIndex
        onSelectedIndexChanged: root.selectedTabIndex = selectedIndex
    }
    ModalWindow {
        anchors { left: sideBar.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        title: root.currentPage ? root.currentPage.title : ""
        focus: true
        onCloseRequested: root.closeRequested()
        Repeater {
            model: root.model
            Item {
                anchors.fill: parent
                visible: index === root.selectedTabIndex
                Component.onCompleted: {
                    var page = root.model[index]
                    if (page && page.parent !== undefined) {
                        page.parent = this
                        if (page.viewModel !== undefined)
                            page.viewModel = Qt.binding(function() { return root.viewModel })
                    }
                }
            }
        }
    }
}
