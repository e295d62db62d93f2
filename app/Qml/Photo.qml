// One slide tile of the storyboard grid: the photo, its remove and menu
// buttons, the current-slide border and drag-and-drop reordering.
import QtQuick 2.15
import QtGraphicalEffects 1.15
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo

Item {
    id: root

    required property int maxPhotoHeight
    required property int maxPhotoWidth
    required property var viewModel
    required property int index
    required property Item dragParent
    required property int currentIndex

    signal photoClicked()
    signal menuRequested()
    signal removePhotoRequested()

    implicitWidth: maxPhotoWidth
    implicitHeight: maxPhotoHeight

    Item {
        id: photoArea
        objectName: "photoArea"

        readonly property int photoIndex: root.index

        width: root.maxPhotoWidth
        height: root.maxPhotoHeight
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom

        Drag.active: mouseArea.drag.active
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        Drag.keys: ["move-photo"]
        Drag.source: photoArea

        states: State {
            name: "dragging"
            when: mouseArea.drag.active
            ParentChange { target: photoArea; parent: root.dragParent }
            AnchorChanges { target: photoArea; anchors.horizontalCenter: undefined; anchors.bottom: undefined }
        }

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            hoverEnabled: true
            drag.target: photoArea
            drag.axis: Drag.XAndYAxis
            onClicked: function(mouse) {
                root.photoClicked()
                if (mouse.button === Qt.RightButton)
                    root.menuRequested()
                else
                    mouse.accepted = false
            }
            onReleased: photoArea.Drag.drop()
        }

        Image {
            id: image
            objectName: "photoImage"
            readonly property string photoId: root.viewModel ? root.viewModel.photoId : ""
            anchors.fill: parent
            source: photoId !== "" ? "image://photoProvider/" + photoId : ""
            asynchronous: true
            smooth: true
            fillMode: Image.PreserveAspectFit
            layer.enabled: status === Image.Ready
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: image.width; height: image.height; radius: 1 }
            }
        }

        // A photo whose file went away since it was added: the placeholder
        // look with a warning sign instead of the picture it no longer has.
        Rectangle {
            objectName: "missingMark"
            visible: !!(root.viewModel && root.viewModel.missing)
            anchors.centerIn: parent
            width: image.status === Image.Ready ? image.paintedWidth : parent.width
            height: image.status === Image.Ready ? image.paintedHeight : parent.height
            radius: 1
            color: Gui.Theme.palette.placeholderColor
            Image {
                anchors.centerIn: parent
                source: "qrc:/image/exclamation.png"
            }
        }

        Rectangle {
            objectName: "currentBorder"
            visible: root.index === root.currentIndex
            x: (parent.width - image.paintedWidth) / 2 - 3
            y: (parent.height - image.paintedHeight) / 2 - 3
            width: image.paintedWidth + 6
            height: image.paintedHeight + 6
            color: "transparent"
            radius: 2
            border.width: 2
            border.color: Gui.Theme.palette.selectionColor
        }

        Column {
            readonly property bool shown: (mouseArea.containsMouse || removeButton.containsMouse
                                           || menuButton.containsMouse) && !mouseArea.drag.active
            anchors.right: parent.horizontalCenter
            anchors.rightMargin: -image.paintedWidth / 2 + 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: Math.max(6, image.paintedHeight - 12 - 48)
            visible: shown

            Rectangle {
                width: 24; height: 24; radius: 12
                color: Gui.Theme.palette.buttonBackgroundColor
                Marlo.IconButton {
                    id: removeButton
                    objectName: "removeButton"
                    anchors.fill: parent
                    backgroundVisible: false
                    iconSource: "qrc:/image/cross.png"
                    onClicked: { root.photoClicked(); root.removePhotoRequested() }
                }
            }
            Rectangle {
                width: 24; height: 24; radius: 12
                color: Gui.Theme.palette.buttonBackgroundColor
                Marlo.IconButton {
                    id: menuButton
                    objectName: "menuButton"
                    anchors.fill: parent
                    backgroundVisible: false
                    iconSource: "qrc:/image/more-vertical.png"
                    onClicked: { root.photoClicked(); root.menuRequested() }
                }
            }
        }
    }
}
