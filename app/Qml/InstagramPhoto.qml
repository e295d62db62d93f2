// One tile of the photo library's grid: the thumbnail fitted into 168 x 168,
// the selection tick and border, and a menu on the right button.
import QtQuick 2.15
import QtGraphicalEffects 1.15
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo

Item {
    id: root

    property int maxPhotoHeight: 168
    property int maxPhotoWidth: 168
    required property var model
    required property int index
    property var viewModel: model.object
    property bool selectionHighlighted: false
    readonly property bool popupVisible: menuLoader.active

    signal clicked(var mouse)

    implicitWidth: 168
    implicitHeight: 168

    Item {
        id: area
        width: root.maxPhotoWidth
        height: root.maxPhotoHeight
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom

        Image {
            id: thumbnail
            objectName: "thumbnail"
            readonly property string photoId: root.viewModel ? root.viewModel.photoId : ""
            readonly property bool taller: implicitWidth > 0
                                           && implicitHeight / implicitWidth > area.height / area.width
            anchors.centerIn: parent
            width: taller ? (implicitHeight > 0 ? area.height * implicitWidth / implicitHeight : 0) : area.width
            height: taller ? area.height : (implicitWidth > 0 ? area.width * implicitHeight / implicitWidth : 0)
            visible: photoId.length > 0
            source: visible ? "image://photoProvider/" + photoId : ""
            asynchronous: true
            smooth: true
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: thumbnail.width; height: thumbnail.height; radius: 1 }
            }

            Rectangle {
                objectName: "tick"
                visible: root.selectionHighlighted
                width: 20
                height: 20
                radius: 4
                anchors { top: parent.top; right: parent.right; margins: 8 }
                color: Gui.Theme.palette.selectionColor
                Gui.ColoredImage {
                    anchors.fill: parent
                    source: "qrc:/image/checkmark-small.png"
                    color: Gui.Theme.palette.primaryColor
                }
            }
        }

        Rectangle {
            objectName: "selectionBorder"
            visible: root.selectionHighlighted
            anchors { fill: thumbnail; margins: -3 }
            color: "transparent"
            radius: 2
            border.width: 2
            border.color: Gui.Theme.palette.selectionColor
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onClicked: function(mouse) {
            root.clicked(mouse)
            if (mouse.button === Qt.RightButton) {
                menuLoader.active = true
                menuLoader.item.popup()
            } else {
                mouse.accepted = false
            }
        }
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: Marlo.Menu {
            onClosed: Qt.callLater(function() { menuLoader.active = false })
            Marlo.MenuItem {
                text: qsTr("View Photo")
                onTriggered: root.viewModel.viewPhoto()
            }
            Marlo.MenuItem {
                text: Qt.platform.os === "osx" ? qsTr("Show in Finder") : qsTr("Show in Folder")
                onTriggered: root.viewModel.showPhoto()
            }
            Marlo.MenuItem {
                text: qsTr("Show on Instagram")
                onTriggered: root.viewModel.showOnInstagram()
            }
        }
    }
}
