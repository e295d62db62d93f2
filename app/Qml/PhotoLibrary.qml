// The photo library screen: its toolbar, the current source's photos in a
// grid with multiple selection, a placeholder while there are none, and
// "Add Photos", which hands the selection to the storyboard and closes.
import QtQuick 2.15
import orvane.application 1.0 as Application
import orvane.base 1.0 as Base
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo
import "." as Local

FocusScope {
    id: root

    // Given when pushed; not `required`: a StackView (Qt 5.15) makes a page
    // with required properties from its file without the page's children.
    property var viewModel: null
    readonly property var __stack: viewModel && viewModel.photoStack ? viewModel.photoStack : null

    signal closeRequested()

    Component.onDestruction: {
        if (root.viewModel)
            root.viewModel.reset()
    }

    Rectangle {
        anchors.fill: parent
        color: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.baseColor : Gui.Theme.palette.lightGrayFixedBaseColor
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Local.PhotoLibraryToolBar {
            id: toolBar
            objectName: "photoLibraryToolBar"
            z: 2
            width: parent.width
            viewModel: root.viewModel
            onCloseRequested: root.closeRequested()
        }

        Item {
            width: parent.width
            height: parent.height - toolBar.height

            Column {
                objectName: "placeholder"
                anchors.centerIn: parent
                spacing: 20
                visible: !grid.visible
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "qrc:/image/subscriptions-placeholder.png"
                }
                Gui.Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("No Photos")
                    color: Gui.Theme.palette.textSecondaryColor
                    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
                }
            }

            GridView {
                id: grid
                objectName: "photoGrid"

                readonly property bool scrollBarShown: scrollBar.visible
                property bool __menuOpen: false

                anchors.fill: parent
                anchors.leftMargin: scrollBarShown ? 15 : 23
                anchors.rightMargin: (scrollBarShown ? 15 + scrollBar.width : 23) - 16
                visible: toolBar.photoStackAdded && count > 0
                clip: true
                focus: true
                cellWidth: 168 + 16
                cellHeight: 168 + 16
                header: Item { width: 1; height: 17 }
                interactive: contentHeight > height && !__menuOpen
                flickDeceleration: 100000
                model: toolBar.photoStackAdded && root.__stack ? root.__stack.photos : null
                currentIndex: -1
                function __scrollBy(delta) {
                    var top = originY - topMargin
                    var bottom = Math.max(top, originY + contentHeight - height)
                    contentY = Math.max(top, Math.min(contentY + delta, bottom))
                }
                Keys.onUpPressed: __scrollBy(-height / 4)
                Keys.onDownPressed: __scrollBy(height / 4)

                Gui.PlainScrollHelper { flickable: grid }

                delegate: Item {
                    id: cell
                    required property int index
                    required property var model
                    width: grid.cellWidth
                    height: grid.cellHeight

                    Local.InstagramPhoto {
                        id: tile
                        anchors.left: parent.left
                        anchors.top: parent.top
                        model: cell.model
                        index: cell.index
                        selectionHighlighted: {
                            // Re-read when the selection or the current index changes.
                            selectionLogic.revision
                            return !!selectionLogic.selectionModel
                                   && selectionLogic.selectionModel.isSelected(grid.model.index(cell.index, 0))
                        }
                        onPopupVisibleChanged: grid.__menuOpen = popupVisible
                        onClicked: function(mouse) { selectionLogic.processItemClick(mouse, cell.index) }
                    }
                }
            }

            Marlo.ScrollBar {
                id: scrollBar
                anchors { top: grid.top; bottom: grid.bottom; right: parent.right }
                flickable: grid
                visible: grid.visible && __needed
                Rectangle { z: -1; anchors.fill: parent; color: Gui.Theme.palette.lightBaseColor }
            }
        }
    }

    Gui.SelectionLogic {
        id: selectionLogic
        property int revision: 0
        itemView: grid
        itemModel: grid.model
        selectionModel: root.__stack ? root.__stack.photosSelection : null
        itemWidth: 168
        itemHeight: 168
        itemSpacing: 16
        multiselect: true
        multiselectAlternativeMode: true
        grid: true
        onSelectionModelChanged: revision++
    }

    Connections {
        target: selectionLogic.selectionModel
        function onSelectionChanged() { selectionLogic.revision++ }
        function onCurrentChanged() { selectionLogic.revision++ }
    }

    Marlo.RoundedButton {
        id: addButton
        objectName: "addPhotosButton"
        readonly property bool shown: {
            selectionLogic.revision
            return !!root.__stack && !!root.__stack.photosSelection && root.__stack.photosSelection.hasSelection
        }
        height: 56
        leftPadding: 40
        rightPadding: 40
        text: qsTr("Add Photos")
        visible: opacity > 0
        opacity: shown ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: shown ? 16 : -height
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 150 } }
        onClicked: {
            root.viewModel.addSelected()
            root.closeRequested()
        }
    }
}
