// The storyboard screen: the toolbar, the grid of slides, the placeholder of
// an empty storyboard, the preview, the slide menu, the Make button and the
// file drop. Its actions also serve the main window's menus.
import QtQuick 2.15
import QtQuick.Controls 1.4 as QQC1
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.gui.marlo.singletones 1.0
import orvane.application 1.0

Item {
    id: root

    required property var viewModel
    required property bool locked
    // The window host's dialog object, for the open dialogs.
    property var dialog: null
    property bool startSlideShow: false
    // The file of the preview's player, loaded only when the preview shows.
    property url previewSource

    readonly property var storyBoardViewModel: viewModel && viewModel.storyboardViewModel ? viewModel.storyboardViewModel : null
    readonly property var musicViewModel: viewModel && viewModel.musicViewModel ? viewModel.musicViewModel : null
    readonly property var settingsViewModel: viewModel && viewModel.settingsViewModel ? viewModel.settingsViewModel : null
    readonly property var convertViewModel: viewModel && viewModel.convertViewModel ? viewModel.convertViewModel : null
    readonly property int maxPhotoWidth: 168
    readonly property int maxPhotoHeight: 168
    readonly property int itemCount: grid.count
    readonly property bool previewVisible: __previewShown
    readonly property alias grid: grid
    readonly property alias slideMenuLoader: slideMenuLoader

    property bool __previewShown: false
    readonly property var __playerViewModel: viewModel ? viewModel.playerViewModel : null
    property var __clickedSlide: null
    readonly property bool __loading: !!((storyBoardViewModel && storyBoardViewModel.loading)
                                         || (musicViewModel && musicViewModel.loading))
    readonly property bool __hasSlides: !!(storyBoardViewModel && storyBoardViewModel.clearEnabled)
    // The music dialog's own list: a dropped file with one of these
    // extensions, in any case, is the soundtrack.
    readonly property var __musicPattern: /\.(mp3|m4a|wma|ogg|wav|flac|ape|aac|ac3)$/i
    readonly property string __musicFilter:
        qsTr("Music Files (*.mp3 *.m4a *.wma *.ogg *.wav *.flac *.ape *.aac *.ac3)") + "\n" + qsTr("All Files (*.*)")
    readonly property string __imageFilter: qsTr("Image Files (*.jpg *.jpeg)") + "\n" + qsTr("All Files (*.*)")

    signal settingsRequested()
    signal photoLibraryRequested()
    signal controlPanelRequested()
    signal startRenderRequested()

    readonly property QQC1.Action addSlidesAction: QQC1.Action {
        text: qsTr("Add Photos")
        enabled: !root.locked
        onTriggered: root.__addSlides(false)
    }
    readonly property QQC1.Action insertSlidesAction: QQC1.Action {
        enabled: !root.locked && !!root.storyBoardViewModel && root.storyBoardViewModel.index >= 0
        onTriggered: root.__addSlides(true)
    }
    readonly property QQC1.Action rotateSlideCwAction: QQC1.Action {
        text: qsTr("Rotate Clockwise")
        enabled: !!root.storyBoardViewModel && !root.locked && root.storyBoardViewModel.rotateSlideCwEnabled
        onTriggered: { root.closePreviewAction.trigger(); root.storyBoardViewModel.rotateSlideCw() }
    }
    readonly property QQC1.Action rotateSlideAcwAction: QQC1.Action {
        text: qsTr("Rotate Counterclockwise")
        enabled: !!root.storyBoardViewModel && !root.locked && root.storyBoardViewModel.rotateSlideAcwEnabled
        onTriggered: { root.closePreviewAction.trigger(); root.storyBoardViewModel.rotateSlideAcw() }
    }
    readonly property QQC1.Action removeSlideAction: QQC1.Action {
        text: qsTr("Remove Photo")
        enabled: !!root.storyBoardViewModel && !root.locked && root.storyBoardViewModel.removeSlideEnabled
        onTriggered: { root.closePreviewAction.trigger(); root.storyBoardViewModel.removeSlide() }
    }
    readonly property QQC1.Action clearSlidesAction: QQC1.Action {
        text: qsTr("Remove Photos")
        enabled: !!root.storyBoardViewModel && !root.locked && root.storyBoardViewModel.clearEnabled
        onTriggered: { root.closePreviewAction.trigger(); root.storyBoardViewModel.clear() }
    }
    readonly property QQC1.Action makeAction: QQC1.Action {
        text: qsTr("Make Slideshow")
        enabled: !!root.viewModel && !root.locked && !root.__loading && root.__hasSlides
                 && !!root.convertViewModel && root.convertViewModel.state === ConvertViewModel.StopState
        onTriggered: {
            if (root.__loading)
                return
            root.closePreviewAction.trigger()
            root.startSlideShow = true
            if (root.settingsViewModel && root.settingsViewModel.needClarify)
                root.settingsRequested()
            else
                root.startRenderRequested()
        }
    }
    readonly property QQC1.Action closePreviewAction: QQC1.Action {
        enabled: root.__previewShown
        onTriggered: root.__previewShown = false
    }
    readonly property QQC1.Action showPreviewAction: QQC1.Action {
        enabled: !root.locked && !!root.viewModel && !root.__loading && root.__hasSlides
        onTriggered: root.__previewShown = true
    }
    readonly property QQC1.Action newSlideshowAction: QQC1.Action {
        enabled: !root.locked && !!root.viewModel
                 && ((!!root.storyBoardViewModel && root.storyBoardViewModel.clearEnabled)
                     || (!!root.musicViewModel && root.musicViewModel.clearEnabled))
        onTriggered: {
            root.closePreviewAction.trigger()
            MessageDialog.title = qsTr("Are you sure you want to create a new slideshow? All current progress will be lost.")
            MessageDialog.text = ""
            MessageDialog.iconType = MessageDialog.QuestionIcon
            MessageDialog.buttons = [
                { text: qsTr("Create"), role: Gui.MessageDialog.AcceptButton,
                  callback: function() { root.storyBoardViewModel.clear(); root.musicViewModel.clear() } },
                { text: qsTr("Cancel"), role: Gui.MessageDialog.RejectButton }
            ]
            MessageDialog.openDialog()
        }
    }
    readonly property QQC1.Action musicAction: QQC1.Action {
        text: qsTr("Change Music")
        enabled: !root.locked && !root.__previewShown
        onTriggered: {
            root.closePreviewAction.trigger()
            var paths = root.dialog.showOpenDialog(true, root.__musicFilter)
            if (paths.length > 0)
                root.musicViewModel.filePath = paths[0]
        }
    }
    readonly property QQC1.Action clearMusicAction: QQC1.Action {
        text: qsTr("Remove Music")
        enabled: !!root.viewModel && !root.locked && !!root.musicViewModel && root.musicViewModel.clearEnabled
                 && !root.__previewShown
        onTriggered: { root.closePreviewAction.trigger(); root.musicViewModel.clear() }
    }

    // A dropped or chosen path: a music file becomes the soundtrack, anything
    // else (a photo or a folder) goes to the storyboard.
    function addFile(path) {
        if (root.__musicPattern.test(path))
            root.musicViewModel.filePath = path
        else
            root.storyBoardViewModel.addSlide(path)
    }

    // A local path as QUrl::toLocalFile gives it; "" for other schemes.
    function __localPath(url) {
        var text = url.toString()
        if (text.substr(0, 5).toLowerCase() !== "file:")
            return ""
        // "file:///p" is "/p"; "file://host/p" keeps its host as "//host/p".
        var rest = text.substr(5)
        if (rest.substr(0, 3) === "///")
            rest = rest.substr(2)
        try {
            return decodeURIComponent(rest)
        } catch (error) {
            return ""
        }
    }

    function __dropUrls(urls) {
        for (var i = 0; i < urls.length; ++i) {
            var path = __localPath(urls[i])
            if (path !== "")
                addFile(path)
        }
    }

    function __addSlides(insert) {
        root.closePreviewAction.trigger()
        var paths = root.dialog.showOpenDialog(false, root.__imageFilter)
        for (var i = 0; i < paths.length; ++i) {
            if (insert)
                root.storyBoardViewModel.insertSlide(paths[i])
            else
                root.storyBoardViewModel.addSlide(paths[i])
        }
    }

    function __openSlideMenu(slide) {
        root.__clickedSlide = slide
        slideMenuLoader.active = true
        slideMenuLoader.item.popup()
    }

    Component.onCompleted: MessageDialog.parent = root

    DropArea {
        objectName: "fileDropArea"
        anchors.fill: parent
        enabled: !root.locked
        onEntered: function(drag) {
            if (drag.hasUrls && !drag.accepted)
                drag.accept(Qt.CopyAction)
        }
        onDropped: function(drop) {
            root.__dropUrls(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    ToolBar {
        id: toolBar
        objectName: "toolBar"
        z: 2
        anchors { left: parent.left; right: parent.right; top: parent.top }
        viewModel: root.viewModel
        itemCount: root.itemCount
        previewVisible: root.__previewShown
        dialog: root.dialog
        musicFilter: root.__musicFilter
        photoLibraryEnabled: !root.locked
        onAddPhotoBrowseRequested: root.addSlidesAction.trigger()
        onClearMusicRequested: root.clearMusicAction.trigger()
        onShowSettingsRequested: root.settingsRequested()
        onAddPhotoInstagramRequested: { root.closePreviewAction.trigger(); root.photoLibraryRequested() }
        onControlPanelRequested: { root.closePreviewAction.trigger(); root.controlPanelRequested() }
        onPreviewRequested: function(show) {
            if (show)
                root.showPreviewAction.trigger()
            else
                root.closePreviewAction.trigger()
        }
    }

    GridView {
        id: grid
        objectName: "grid"

        readonly property bool scrollBarShown: scrollBar.visible

        anchors { left: parent.left; right: parent.right; top: toolBar.bottom; bottom: parent.bottom }
        anchors.leftMargin: scrollBarShown ? 15 : 23
        anchors.rightMargin: (scrollBarShown ? 15 + scrollBar.width : 23) - 16
        clip: true
        cellWidth: root.maxPhotoWidth + 16
        cellHeight: root.maxPhotoHeight + 16
        header: Item { width: 1; height: 17 }
        interactive: contentHeight > height && !(slideMenuLoader.item && slideMenuLoader.item.opened)
        model: root.storyBoardViewModel ? root.storyBoardViewModel.slides : null
        // The current index and the storyboard's follow each other both ways.
        currentIndex: -1
        onCurrentIndexChanged: {
            if (root.storyBoardViewModel && root.storyBoardViewModel.index !== currentIndex)
                root.storyBoardViewModel.index = currentIndex
        }
        Connections {
            target: root.storyBoardViewModel
            function onIndexChanged() { grid.currentIndex = root.storyBoardViewModel.index }
        }
        onCountChanged: {
            if (root.storyBoardViewModel && currentIndex !== root.storyBoardViewModel.index)
                currentIndex = root.storyBoardViewModel.index
        }
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: true
        Keys.onUpPressed: scrollBar.scrollUp()
        Keys.onDownPressed: scrollBar.scrollDown()

        MouseArea {
            objectName: "gridBackground"
            z: -1
            anchors.fill: parent
            enabled: grid.count > 0
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: function(mouse) {
                grid.forceActiveFocus()
                grid.currentIndex = -1
                if (mouse.button === Qt.RightButton)
                    root.__openSlideMenu(null)
            }
        }

        delegate: DropArea {
            id: cell
            required property int index
            required property var model
            width: grid.cellWidth
            height: grid.cellHeight
            keys: ["move-photo"]
            onEntered: function(drag) {
                if (drag.source && drag.source.photoIndex !== cell.index)
                    root.storyBoardViewModel.moveSlide(drag.source.photoIndex, cell.index)
            }

            Photo {
                anchors.left: parent.left
                anchors.top: parent.top
                maxPhotoWidth: root.maxPhotoWidth
                maxPhotoHeight: root.maxPhotoHeight
                viewModel: cell.model.object
                index: cell.index
                dragParent: root
                currentIndex: grid.currentIndex
                onPhotoClicked: grid.currentIndex = cell.index
                onMenuRequested: root.__openSlideMenu(this)
                onRemovePhotoRequested: root.removeSlideAction.trigger()
            }
        }
    }

    Gui.ScrollBar {
        id: scrollBar
        parent: root
        anchors { top: grid.top; bottom: grid.bottom; right: parent.right; rightMargin: grid.anchors.rightMargin }
        flickable: grid
    }

    Placeholder {
        objectName: "placeholder"
        anchors.fill: parent
        visible: grid.count === 0
        onAddSlideRequested: root.addSlidesAction.trigger()
    }

    Loader {
        id: previewLoader
        objectName: "previewLoader"
        z: 3
        readonly property bool shown: root.__previewShown && root.previewSource.toString() !== ""
        anchors { top: toolBar.bottom; topMargin: 16; right: parent.right; rightMargin: 32 }
        // Set here rather than bound, so that the player is made with its
        // view model (it starts the preview when completed).
        onShownChanged: {
            if (shown)
                setSource(root.previewSource, { viewModel: Qt.binding(function() { return root.__playerViewModel }) })
            else
                source = ""
        }
        Connections {
            target: previewLoader.item
            ignoreUnknownSignals: true
            function onCloseRequested() { root.closePreviewAction.trigger() }
        }
    }

    Marlo.RoundedButton {
        id: makeButton
        objectName: "makeButton"
        readonly property bool shown: grid.count > 0 && root.makeAction.enabled
        z: 2
        height: 56
        leftPadding: 40
        rightPadding: 40
        text: qsTr("Make Slideshow")
        iconSource: "qrc:/image/export.png"
        iconAlignment: Qt.AlignRight
        visible: opacity > 0
        opacity: shown ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: shown ? 16 : -height
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 150 } }
        onClicked: root.makeAction.trigger()
    }

    // The menu loads its file when first opened.
    Loader {
        id: slideMenuLoader
        active: false
        Component.onCompleted: setSource("SlideMenu.qml", {
            storyboard: root,
            overSlide: Qt.binding(function() { return !!root.__clickedSlide })
        })
    }
    Connections {
        target: slideMenuLoader.item
        function onClosed() { slideMenuLoader.active = false }
    }
}
