// The photo library's toolbar: back arrow, then either the query field with
// Download, or the current source's picture, name, photo count, error icon,
// last-update text and the refresh or stop control.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import QtGraphicalEffects 1.15
import orvane.application 1.0 as Application
import orvane.base 1.0 as Base
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo

Item {
    id: root

    required property var viewModel
    readonly property var photoStackViewModel: viewModel && viewModel.photoStack ? viewModel.photoStack : null
    readonly property bool photoStackAdded: !!photoStackViewModel && photoStackViewModel.stackInitialized
    readonly property bool __loading: !!photoStackViewModel
                                      && photoStackViewModel.state === Application.PhotoStackViewModel.LoadState

    signal closeRequested()

    function stackErrorDescription(stack) {
        if (!stack || stack.state !== Application.PhotoStackViewModel.ErrorState)
            return ""
        switch (stack.error) {
        case Application.PhotoStackViewModel.PrivateUserError:
            return qsTr("Can\u2019t download content from the account because it\u2019s private")
        case Application.PhotoStackViewModel.InvalidUserError:
            return qsTr("Can\u2019t download content from the account because it doesn\u2019t exist")
        default:
            return qsTr("Impossible to download")
        }
    }

    function lastUpdateTime() {
        var stack = root.photoStackViewModel
        if (!stack || !stack.stackInitialized || !Base.DateUtils.isValid(stack.lastUpdateTime))
            return ""
        var updated = stack.lastUpdateTime
        var now = new Date()
        if (Math.floor(now.getTime() / 1000) === Math.floor(updated.getTime() / 1000))
            return qsTr("Updated recently")
        return qsTr("Updated") + " " + Base.Transform.timeToString(now.getTime() - updated.getTime(), "left")
    }

    function __photoCountText(count) {
        return qsTr("<%n> photo(s)", "", Base.String.roundCount(count))
            .replace(/<[^>]*>/g, Base.String.countToString(count))
    }

    implicitHeight: 64

    readonly property QQC2.Action downloadAction: QQC2.Action {
        enabled: !!root.viewModel && searchBox.text.length > 0
        onTriggered: {
            root.viewModel.addInstagram(searchBox.text)
            searchBox.contentState = Gui.TextFieldStates.LoadingState
        }
    }

    readonly property QQC2.Action updateAction: QQC2.Action {
        enabled: !!root.photoStackViewModel
        onTriggered: {
            if (root.__loading)
                root.photoStackViewModel.stop()
            else
                root.photoStackViewModel.update()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.grayBaseColor : Gui.Theme.palette.baseColor
        layer.enabled: true
        layer.effect: DropShadow {
            verticalOffset: 4
            samples: 13
            color: Qt.rgba(0, 0, 0, 0.1)
        }
    }

    RowLayout {
        anchors { fill: parent; leftMargin: 25; rightMargin: 22 }
        spacing: 0

        Marlo.IconButton {
            objectName: "backButton"
            iconSource: "qrc:/image/normal-left-arrow.png"
            onClicked: root.closeRequested()
        }

        Marlo.SearchBox {
            id: searchBox
            objectName: "searchBox"
            visible: !(root.photoStackAdded && !!root.photoStackViewModel)
            Layout.leftMargin: 20
            Layout.fillWidth: true
            placeholderText: qsTr("Enter Instagram username")
            Keys.onReturnPressed: root.downloadAction.trigger()
            Keys.onEnterPressed: root.downloadAction.trigger()
            menu: Marlo.TextFieldMenu { textField: searchBox }
            // The loading look ends when the source is known (the box hides)
            // or the name turned out to be unknown (the box stays editable).
            Connections {
                target: root.photoStackViewModel
                ignoreUnknownSignals: true
                function onStateChanged() {
                    if (root.photoStackViewModel.state === Application.PhotoStackViewModel.ErrorState)
                        searchBox.contentState = Gui.TextFieldStates.DefaultState
                }
            }
            onVisibleChanged: if (!visible) contentState = Gui.TextFieldStates.DefaultState
        }

        Gui.Label {
            objectName: "queryError"
            visible: !(root.photoStackAdded && !!root.photoStackViewModel) && text.length > 0
            Layout.leftMargin: 12
            Layout.maximumWidth: 260
            elide: Text.ElideRight
            color: Gui.Theme.palette.errorColor
            text: (root.photoStackAdded && !!root.photoStackViewModel) ? "" : root.stackErrorDescription(root.photoStackViewModel)
        }

        Marlo.PrimaryButton {
            objectName: "downloadButton"
            visible: !(root.photoStackAdded && !!root.photoStackViewModel)
            Layout.leftMargin: 18
            leftPadding: 20
            rightPadding: 20
            Layout.preferredWidth: Math.max(105, Math.ceil(implicitWidth))
            text: qsTr("Download")
            action: root.downloadAction
        }

        Gui.RoundImage {
            objectName: "profilePicture"
            visible: (root.photoStackAdded && !!root.photoStackViewModel)
            Layout.leftMargin: 16
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            decodedSize: Qt.size(Layout.preferredWidth, Layout.preferredHeight)
            source: (root.photoStackAdded && !!root.photoStackViewModel) ? root.photoStackViewModel.profilePic : ""
        }

        // The title alone gives way to a narrow window: it takes what it needs
        // and elides, so the count and the controls after it stay whole.
        Gui.Label {
            objectName: "title"
            visible: (root.photoStackAdded && !!root.photoStackViewModel)
            Layout.leftMargin: 8
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            elide: Text.ElideRight
            font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
            text: (root.photoStackAdded && !!root.photoStackViewModel) ? root.photoStackViewModel.title : ""
        }

        Gui.Label {
            objectName: "photoCount"
            visible: (root.photoStackAdded && !!root.photoStackViewModel) && root.photoStackViewModel.photosCount > 0
            Layout.leftMargin: 10
            Layout.fillWidth: true
            Layout.minimumWidth: Math.ceil(implicitWidth)
            elide: Text.ElideRight
            color: Gui.Theme.palette.textSecondaryColor
            font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
            text: (root.photoStackAdded && !!root.photoStackViewModel) ? root.__photoCountText(root.photoStackViewModel.photosCount) : ""
        }

        Item { visible: (root.photoStackAdded && !!root.photoStackViewModel); Layout.fillWidth: true }

        Marlo.IconButton {
            id: errorIcon
            objectName: "errorIcon"
            visible: (root.photoStackAdded && !!root.photoStackViewModel)
                     && root.photoStackViewModel.state === Application.PhotoStackViewModel.ErrorState
            iconSource: "qrc:/image/error.png"
            normalColor: Gui.Theme.palette.errorColor
            hoveredColor: Gui.Theme.palette.errorColor
            pressedColor: Gui.Theme.palette.errorColor
            onContainsMouseChanged: {
                if (!containsMouse || errorPopup.opened)
                    return
                errorPopup.description = root.stackErrorDescription(root.photoStackViewModel)
                // Below the icon, kept inside the window: near the right edge
                // the plain offset would cut the text off.
                var x = errorIcon.width / 2 - errorPopup.implicitWidth / 2 + 24
                var overflow = errorIcon.mapToItem(root, x, 0).x + errorPopup.implicitWidth - (root.width - 8)
                errorPopup.x = overflow > 0 ? x - overflow : x
                errorPopup.y = errorIcon.height
                errorPopup.open()
            }
            Marlo.ErrorPopup { id: errorPopup; objectName: "errorPopup" }
        }

        Gui.Label {
            objectName: "lastUpdate"
            visible: (root.photoStackAdded && !!root.photoStackViewModel) && !root.__loading
                     && root.photoStackViewModel.state !== Application.PhotoStackViewModel.ErrorState
            Layout.leftMargin: 20
            elide: Text.ElideRight
            color: Gui.Theme.palette.textSecondaryColor
            font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
            text: (root.photoStackAdded && !!root.photoStackViewModel) && root.photoStackViewModel.lastUpdateTime !== undefined
                  ? root.lastUpdateTime() : ""
        }

        Item {
            visible: (root.photoStackAdded && !!root.photoStackViewModel)
            Layout.leftMargin: 20
            implicitWidth: 28
            implicitHeight: 28

            Marlo.Spinner {
                objectName: "spinner"
                anchors.centerIn: parent
                visible: root.__loading
            }
            Marlo.IconButton {
                objectName: "stopButton"
                anchors.centerIn: parent
                visible: root.__loading
                iconSource: "qrc:/image/cross.png"
                tooltipText: qsTr("Pause update")
                tooltipAlign: Qt.AlignRight
                onClicked: root.updateAction.trigger()
            }
            Marlo.IconButton {
                objectName: "refreshButton"
                anchors.centerIn: parent
                visible: !root.__loading
                enabled: root.updateAction.enabled
                iconSource: "qrc:/image/refresh.png"
                tooltipText: qsTr("Update posts")
                tooltipAlign: Qt.AlignRight
                onClicked: root.updateAction.trigger()
            }
        }
    }
}
