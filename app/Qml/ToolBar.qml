// The storyboard's toolbar: add photos, item count, music, the preview
// switch, settings and the control panel; minimized to the plus button
// while the storyboard is empty.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtGraphicalEffects 1.15
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo

Item {
    id: root

    required property var viewModel
    required property int itemCount
    property bool previewVisible: false
    // The window host's dialog object and the music dialog's filter.
    property var dialog: null
    property string musicFilter
    // The photo library is not offered while a render runs.
    property bool photoLibraryEnabled: true
    readonly property bool minimized: itemCount === 0
    readonly property var __storyboard: viewModel && viewModel.storyboardViewModel ? viewModel.storyboardViewModel : null
    readonly property var __music: viewModel && viewModel.musicViewModel ? viewModel.musicViewModel : null

    signal addPhotoBrowseRequested()
    signal addPhotoInstagramRequested()
    signal clearMusicRequested()
    signal showSettingsRequested()
    signal previewRequested(bool show)
    signal controlPanelRequested()
    signal showPlayerRequested()

    function __toggleAddMenu(button) {
        if (addMenuLoader.item && addMenuLoader.item.opened) {
            addMenuLoader.item.close()
            return
        }
        addMenuLoader.active = true
        addMenuLoader.item.x = button.x
        addMenuLoader.item.y = button.y + button.height + 8
        addMenuLoader.item.open()
    }

    implicitHeight: 64

    Rectangle {
        id: background
        anchors.fill: parent
        visible: !root.minimized
        color: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.grayBaseColor : Gui.Theme.palette.baseColor
        layer.enabled: visible
        layer.effect: DropShadow {
            verticalOffset: 4
            radius: 8
            samples: 17
            color: Qt.rgba(0, 0, 0, 0.1)
        }
    }

    Marlo.PrimaryButton {
        id: addButton
        objectName: "addButton"
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        visible: !root.minimized
        text: qsTr("Add Photos")
        iconSource: "qrc:/image/plus.png"
        onClicked: root.__toggleAddMenu(addButton)
    }
    Marlo.PrimaryButton {
        id: plusButton
        objectName: "plusButton"
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        visible: root.minimized
        iconSource: "qrc:/image/plus.png"
        textColor: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.textColor : "white"
        layer.enabled: true
        layer.effect: DropShadow { verticalOffset: 2; radius: 6; samples: 13; color: Qt.rgba(0, 0, 0, 0.2) }
        onClicked: root.__toggleAddMenu(plusButton)
    }

    Row {
        objectName: "centreGroup"
        anchors.centerIn: parent
        visible: !root.minimized
        spacing: 6

        Marlo.Label {
            objectName: "itemCountLabel"
            text: qsTr("%n item(s)", "", root.itemCount) + " ·"
        }
        Marlo.Label {
            text: qsTr("Music")
            color: Gui.Theme.palette.alternateTextColor
        }
        Marlo.Label {
            id: musicName
            objectName: "musicName"
            text: root.__music && root.__music.filePath !== "" ? root.__music.fileName : qsTr("Browse...")
            color: Gui.Theme.palette.linkColor
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: function(mouse) {
                    if (mouse.button === Qt.RightButton) {
                        if (root.__music && root.__music.filePath !== "") {
                            musicMenuLoader.active = true
                            musicMenuLoader.item.popup()
                        }
                        return
                    }
                    if (root.previewVisible || !root.dialog)
                        return
                    var paths = root.dialog.showOpenDialog(true, root.musicFilter)
                    if (paths.length > 0)
                        root.__music.filePath = paths[0]
                }
            }
            Loader {
                id: musicMenuLoader
                active: false
                source: "MusicMenu.qml"
            }
            Connections {
                target: musicMenuLoader.item
                function onClearRequested() { root.clearMusicRequested() }
            }
        }
    }

    RowLayout {
        anchors { right: parent.right; rightMargin: 22; verticalCenter: parent.verticalCenter }
        spacing: 0
        visible: !root.minimized

        Marlo.Switch {
            id: previewSwitch
            objectName: "previewSwitch"
            implicitWidth: 40
            implicitHeight: 24
            enabled: !!root.__storyboard && !root.__storyboard.loading && !(root.__music && root.__music.loading)
                     && root.__storyboard.clearEnabled
            checked: root.previewVisible
            onToggled: switchSettle.restart()
            Timer {
                // The request follows the handle's move.
                id: switchSettle
                interval: 150
                onTriggered: Qt.callLater(function() {
                    if (previewSwitch.checked !== root.previewVisible)
                        root.previewRequested(previewSwitch.checked)
                })
            }
            Connections {
                target: root
                function onPreviewVisibleChanged() { previewSwitch.checked = root.previewVisible }
            }
        }
        Marlo.IconButton {
            objectName: "settingsButton"
            Layout.leftMargin: 14
            iconSource: "qrc:/image/settings.png"
            onClicked: root.showSettingsRequested()
        }
        Marlo.IconButton {
            objectName: "userButton"
            Layout.leftMargin: 12
            iconSource: "qrc:/image/user.png"
            onClicked: root.controlPanelRequested()
        }
    }

    // The menus load their files when first opened.
    Loader {
        id: addMenuLoader
        active: false
        source: "AddPhotosMenu.qml"
        onLoaded: item.instagramEnabled = Qt.binding(function() { return root.photoLibraryEnabled })
    }
    Connections {
        target: addMenuLoader.item
        function onBrowseRequested() { root.addPhotoBrowseRequested() }
        function onInstagramRequested() { root.addPhotoInstagramRequested() }
        function onClosed() {
            if (!addButton.hovered && !plusButton.hovered)
                addMenuLoader.active = false
        }
    }
}
