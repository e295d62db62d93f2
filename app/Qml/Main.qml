import QtQuick 2.15
import QtQuick.Controls 1.4 as QQC1
import orvane.base 1.0 as Base
import orvane.feedback 1.0 as Feedback
import orvane.view.marlo 1.0 as Marlo
import orvane.application 1.0

// The main window: the storyboard screen first, the render screen pushed over
// it; the menus drive the storyboard screen's actions; while a render runs
// editing is locked and closing asks first.
Marlo.Main {
    id: root

    readonly property bool locked: closeCheck.rendering
    property Item photoGrid: null
    readonly property var convertViewModel: viewModel && viewModel.convertViewModel ? viewModel.convertViewModel : null
    readonly property bool __isMac: Base.Platform.isMac()

    readonly property QQC1.Action photoLibraryAction: QQC1.Action {
        text: qsTr("Add Instagram")
        enabled: !root.locked && !!root.viewModel && !!root.viewModel.photoLibraryViewModel
        onTriggered: {
            if (root.screens.currentItem && root.screens.currentItem.objectName === "photoLibrary")
                return
            var page = root.screens.push(root.__component("PhotoLibrary.qml"), {
                objectName: "photoLibrary",
                viewModel: Qt.binding(function() { return root.viewModel.photoLibraryViewModel })
            })
            page.closeRequested.connect(function() { root.screens.pop() })
        }
    }
    readonly property QQC1.Action controlPanelAction: QQC1.Action {
        onTriggered: root.openControlPanel()
    }
    readonly property QQC1.Action helpCenterAction: QQC1.Action {
        text: qsTr("Help")
        onTriggered: root.viewModel.showHelpCenter()
    }
    readonly property QQC1.Action videoTutorialAction: QQC1.Action {
        text: qsTr("Video Tutorial")
        onTriggered: root.viewModel.showVideoTutorial()
    }

    // The screens, the preview and the preferences besides the storyboard are
    // made from their files when first shown: the window starts without
    // loading their types.
    property var __components: ({})
    function __component(file) {
        var component = __components[file]
        if (!component) {
            component = Qt.createComponent(Qt.resolvedUrl(file))
            if (component.status === Component.Error)
                console.error(component.errorString())
            __components[file] = component
        }
        return component
    }

    function startRender() {
        var page = root.screens.push(root.__component("Render.qml"), {
            viewModel: Qt.binding(function() { return root.convertViewModel })
        })
        page.closeRequested.connect(function() { root.screens.pop() })
        root.convertViewModel.start()
    }

    dialogCanClose: function() { return closeCheck.canClose() }
    width: 1000
    height: 680

    CloseCheck {
        id: closeCheck
        convertViewModel: root.convertViewModel
        onQuitRequested: root.dialog.quitApplication()
    }

    Component {
        id: photoGridScreen
        PhotoGrid {
            viewModel: root.viewModel
            locked: root.locked
            dialog: root.dialog
            previewSource: Qt.resolvedUrl("Player.qml")
            onPhotoLibraryRequested: root.photoLibraryAction.trigger()
            onSettingsRequested: {
                root.__settingsBeforeMake = startSlideShow
                startSlideShow = false
                root.preferencesAction.trigger()
            }
            onControlPanelRequested: root.controlPanelAction.trigger()
            onStartRenderRequested: {
                startSlideShow = false
                root.startRender()
            }
        }
    }

    // The preferences; opened by Make when the user asked to be asked first,
    // on Export with Continue.
    property bool __settingsBeforeMake: false
    settingsViewSource: Qt.resolvedUrl("Settings.qml")
    settingsViewProperties: ({
        viewModel: Qt.binding(function() { return root.viewModel ? root.viewModel.settingsViewModel : null }),
        openedBeforeMake: Qt.binding(function() { return root.__settingsBeforeMake })
    })
    Connections {
        target: root.dialogLoader.item && root.dialogLoader.item.continueMakeRequested !== undefined
                ? root.dialogLoader.item : null
        function onContinueMakeRequested() { root.startRender() }
        function onCloseRequested() {
            root.__settingsBeforeMake = false
            root.dialogLoader.closeDialog()
        }
    }

    fileMenu: QQC1.Menu {
        title: qsTr("File")
        QQC1.MenuItem {
            text: qsTr("New Slideshow")
            property var nativeShortcut: StandardKey.New
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.newSlideshowAction.enabled
            onTriggered: Qt.callLater(root.photoGrid.newSlideshowAction.trigger)
        }
        QQC1.MenuSeparator {}
        QQC1.MenuItem {
            text: qsTr("Add Photos...")
            property var nativeShortcut: StandardKey.Open
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.addSlidesAction.enabled
            onTriggered: Qt.callLater(root.photoGrid.addSlidesAction.trigger)
        }
        QQC1.MenuItem {
            text: qsTr("Add Photos from Instagram...")
            enabled: root.photoLibraryAction.enabled
            onTriggered: Qt.callLater(root.photoLibraryAction.trigger)
        }
        QQC1.MenuItem {
            text: qsTr("Change Background Music...")
            property var nativeShortcut: "Ctrl+M"
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.musicAction.enabled
            onTriggered: Qt.callLater(root.photoGrid.musicAction.trigger)
        }
        QQC1.MenuSeparator {}
        QQC1.MenuItem {
            text: root.photoGrid ? root.photoGrid.clearSlidesAction.text : ""
            enabled: !!root.photoGrid && root.photoGrid.clearSlidesAction.enabled
            onTriggered: root.photoGrid.clearSlidesAction.trigger()
        }
        QQC1.MenuItem {
            text: root.photoGrid ? root.photoGrid.clearMusicAction.text : ""
            enabled: !!root.photoGrid && root.photoGrid.clearMusicAction.enabled
            onTriggered: root.photoGrid.clearMusicAction.trigger()
        }
        QQC1.MenuSeparator { visible: !root.__isMac }
        QQC1.MenuItem {
            text: root.__isMac ? qsTr("Quit") : qsTr("Close")
            property string role: "QuitRole"
            property var nativeShortcut: StandardKey.Quit
            shortcut: nativeShortcut
            onTriggered: Qt.callLater(root.dialog.quitApplication)
        }
    }

    editMenu: QQC1.Menu {
        title: qsTr("Edit")
        QQC1.MenuItem {
            text: root.photoGrid ? root.photoGrid.rotateSlideCwAction.text : ""
            property var nativeShortcut: "Ctrl+Shift+G"
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.rotateSlideCwAction.enabled
            onTriggered: root.photoGrid.rotateSlideCwAction.trigger()
        }
        QQC1.MenuItem {
            text: root.photoGrid ? root.photoGrid.rotateSlideAcwAction.text : ""
            property var nativeShortcut: "Ctrl+G"
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.rotateSlideAcwAction.enabled
            onTriggered: root.photoGrid.rotateSlideAcwAction.trigger()
        }
        QQC1.MenuSeparator {}
        QQC1.MenuItem {
            text: root.photoGrid ? root.photoGrid.removeSlideAction.text : ""
            property var nativeShortcut: StandardKey.Delete
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.removeSlideAction.enabled
            onTriggered: root.photoGrid.removeSlideAction.trigger()
        }
    }

    property QQC1.Menu makeMenu: QQC1.Menu {
        title: qsTr("Make")
        QQC1.MenuItem {
            text: qsTr("Show Preview...")
            property var nativeShortcut: "Ctrl+Space"
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.showPreviewAction.enabled
            onTriggered: root.photoGrid.showPreviewAction.trigger()
        }
        QQC1.MenuItem {
            text: qsTr("Make Slideshow...")
            property var nativeShortcut: StandardKey.Save
            shortcut: nativeShortcut
            enabled: !!root.photoGrid && root.photoGrid.makeAction.enabled
            onTriggered: Qt.callLater(root.photoGrid.makeAction.trigger)
        }
    }

    toolsMenu: QQC1.Menu {
        title: qsTr("Tools")
        visible: !root.__isMac
        QQC1.MenuItem {
            text: qsTr("Check For Updates") + "..."
            property string role: "ApplicationSpecificRole"
            enabled: root.softwareUpdateAction.enabled
            onTriggered: Qt.callLater(root.softwareUpdateAction.trigger)
        }
        QQC1.MenuItem {
            text: root.__isMac ? "Preferences..." : qsTr("Preferences...")
            property string role: "PreferencesRole"
            property var nativeShortcut: StandardKey.Preferences
            shortcut: nativeShortcut
            enabled: root.preferencesAction.enabled
            onTriggered: Qt.callLater(root.preferencesAction.trigger)
        }
    }

    helpMenu: QQC1.Menu {
        title: qsTr("Help")
        QQC1.MenuItem {
            text: qsTr("Help Center")
            property var nativeShortcut: root.__isMac ? undefined : StandardKey.HelpContents
            shortcut: root.__isMac ? "" : StandardKey.HelpContents
            onTriggered: Qt.callLater(root.helpCenterAction.trigger)
        }
        QQC1.MenuItem {
            text: qsTr("Video Tutorial")
            onTriggered: Qt.callLater(root.videoTutorialAction.trigger)
        }
        QQC1.MenuSeparator {}
        QQC1.MenuItem {
            text: qsTr("Support")
            onTriggered: Qt.callLater(function() { Feedback.Communication.leaveFeedback() })
        }
        QQC1.MenuSeparator {}
        QQC1.MenuItem {
            text: "Facebook"
            onTriggered: Qt.callLater(root.viewModel.showFacebook)
        }
        QQC1.MenuItem {
            text: "Twitter"
            onTriggered: Qt.callLater(root.viewModel.showTwitter)
        }
        QQC1.MenuItem {
            text: "Reddit"
            onTriggered: Qt.callLater(root.viewModel.showReddit)
        }
        QQC1.MenuSeparator { visible: !root.__isMac }
        QQC1.MenuItem {
            text: root.__isMac ? qsTr("About %1").arg(Qt.application.name) : qsTr("About")
            property string role: "AboutRole"
            onTriggered: Qt.callLater(root.aboutAction.trigger)
        }
    }

    menusList: [fileMenu, editMenu, makeMenu, toolsMenu, windowMenu, helpMenu]

    // New notifications end 14 pixels above the window's bottom, or 6 above
    // the banner's top when the banner shows and leaves no room beside it.
    readonly property bool notificationsAboveBanner: {
        var banner = root.advertisement
        if (!banner || !banner.visible)
            return false
        var list = root.notificationList
        var room = list.parent.width - (banner.parent.x + banner.x + banner.width)
        return room < list.width + 16 + list.anchors.rightMargin
    }
    Binding {
        target: root.notificationList.anchors
        property: "bottom"
        value: root.notificationsAboveBanner ? root.advertisement.parent.top : root.notificationList.parent.bottom
    }
    Binding {
        target: root.notificationList.anchors
        property: "bottomMargin"
        value: root.notificationsAboveBanner ? 6 : 14
    }

    Component.onCompleted: {
        root.screens.push(photoGridScreen)
        root.photoGrid = root.screens.currentItem
    }
}
