// The screen shown while a slideshow renders: the frame being written, the
// progress ring, photos done and time left, Pause/Resume and Cancel; a
// message when the run ends.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15
import orvane.application 1.0
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.gui.marlo.singletones 1.0 as Singletones
import orvane.feedback 1.0 as Feedback
import orvane.zelvo 1.0 as Zelvo

FocusScope {
    id: root

    // Given when pushed; not `required`: a StackView (Qt 5.15) makes a page
    // with required properties from its file without the page's children.
    property var viewModel: null

    signal closeRequested()

    readonly property int __state: viewModel ? viewModel.state : ConvertViewModel.StopState
    readonly property bool __paused: __state === ConvertViewModel.PauseState

    // The user-facing text and the report subject of each render error.
    function errorText(error) {
        switch (error) {
        case ConvertViewModel.InvalidPreset: return qsTr("Can't find the preset.")
        case ConvertViewModel.FailedAudioEncoder: return qsTr("Audio encoder has failed.")
        case ConvertViewModel.FailedVideoEncoder: return qsTr("Video encoder has failed.")
        case ConvertViewModel.FailedCreateFile: return qsTr("Can't create the output file. Please check the preferences.")
        case ConvertViewModel.FailedMediaMuxer: return qsTr("Media muxer has failed.")
        case ConvertViewModel.FailedMediaLibrary:
            return qsTr("Can't load the media library of Framory, so no video can be made. Please reinstall Framory.")
        case ConvertViewModel.FailedReadPhoto:
            return qsTr("Can't read the photo %1.").arg(viewModel ? viewModel.failedPhoto : "")
        }
        return qsTr("Unexpected error.")
    }
    function errorSubject(error) {
        var names = ["InvalidPreset", "FailedAudioEncoder", "FailedVideoEncoder", "FailedCreateFile",
                     "FailedMediaMuxer", "FailedUnexpected", "FailedReadPhoto", "FailedMediaLibrary"]
        return "Slideshow creation failed: %1".arg(names[error] !== undefined ? names[error] : "FailedUnexpected")
    }

    function __showOutcome() {
        if (!viewModel)
            return
        var dialogBox = Singletones.MessageDialog
        if (viewModel.state === ConvertViewModel.DoneState) {
            dialogBox.title = qsTr("Slideshow successfully created")
            dialogBox.text = qsTr("Hooray! Your slideshow has been successfully created.")
            dialogBox.iconType = Singletones.MessageDialog.InfoIcon
            dialogBox.closable = false
            dialogBox.buttons = [
                { text: Base.Platform.isMac() ? qsTr("Show in Finder") : qsTr("Show in Folder"),
                  role: Gui.MessageDialog.AcceptButton,
                  callback: function() { root.viewModel.showResult(); root.closeRequested() } },
                { text: qsTr("Play"), role: Gui.MessageDialog.RejectButton,
                  callback: function() { root.viewModel.openResult(); root.closeRequested() } },
                { text: qsTr("Close"), role: Gui.MessageDialog.RejectButton,
                  callback: function() { root.closeRequested() } }
            ]
            dialogBox.openDialog()
        } else if (viewModel.state === ConvertViewModel.ErrorState) {
            var error = viewModel.error
            var description = errorText(error)
            dialogBox.title = qsTr("Slideshow creation has failed")
            dialogBox.text = description
            dialogBox.iconType = Singletones.MessageDialog.ErrorIcon
            dialogBox.closable = false
            var buttons = []
            // Without a support address the report would open nothing.
            if (Feedback.Communication.hasSupportAddress())
                buttons.push({ text: qsTr("Report Problem"), role: Gui.MessageDialog.AcceptButton,
                               callback: function() {
                                   Feedback.Communication.reportProblem(root.errorSubject(error), description)
                                   root.closeRequested()
                               } })
            buttons.push({ text: qsTr("Close"), role: Gui.MessageDialog.RejectButton,
                           callback: function() { root.closeRequested() } })
            dialogBox.buttons = buttons
            dialogBox.openDialog()
        }
    }

    // The message popup shows over this screen while it is up: the screens
    // below are hidden. Whoever held it before gets it back.
    property Item __dialogParentBefore: null
    Component.onCompleted: {
        __dialogParentBefore = Singletones.MessageDialog.parent
        Singletones.MessageDialog.parent = root
    }
    Component.onDestruction: {
        if (Singletones.MessageDialog.parent === root)
            Singletones.MessageDialog.parent = __dialogParentBefore
        if (viewModel)
            viewModel.reset()
    }

    Connections {
        target: root.viewModel
        function onStateChanged() { root.__showOutcome() }
        function onErrorChanged() { root.__showOutcome() }
    }

    Action {
        id: pauseResumeAction
        enabled: root.__state !== ConvertViewModel.StopState
        onTriggered: root.viewModel.pause()
    }
    Action {
        id: cancelAction
        enabled: root.__state !== ConvertViewModel.StopState
        onTriggered: {
            root.viewModel.stop()
            root.closeRequested()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.baseColor : Gui.Theme.palette.lightGrayFixedBaseColor
    }

    ColumnLayout {
        anchors { fill: parent; topMargin: 104; bottomMargin: 26 }
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Image {
                id: preview
                objectName: "preview"
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height * (implicitHeight > 0 ? implicitWidth / implicitHeight : 1))
                height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : parent.height
                fillMode: Image.PreserveAspectFit
                smooth: true
                source: root.viewModel && root.viewModel.photoId !== "" ? "image://photoProvider/" + root.viewModel.photoId : ""
            }
            Rectangle {
                anchors.fill: preview
                color: "black"
                opacity: 0.2
            }
            Zelvo.MediaItemControl {
                objectName: "progressControl"
                anchors { right: preview.right; bottom: preview.bottom; margins: 14 }
                width: 36
                height: 36
                busyStateIconSource: "qrc:/image/stop.png"
                progress: root.viewModel ? root.viewModel.progress : 0
                cancelAction: pauseResumeAction
                playAction: pauseResumeAction
                downloadAction: null
                restartAction: null
                pauseAction: null
                // Idle outside a running or paused render: Busy there would
                // spin the ring on Done and Error.
                itemState: !root.viewModel ? -1
                         : root.__state === ConvertViewModel.ConvertState ? Zelvo.MediaItemControl.BusyState
                         : root.__paused ? Zelvo.MediaItemControl.PausedState
                         : Zelvo.MediaItemControl.IdleState
            }
        }
        Marlo.Label {
            objectName: "processedLine"
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignHCenter
            color: Gui.Theme.palette.textSecondaryColor
            font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
            text: root.__paused ? qsTr("Paused")
                : qsTr("%1 of %n photo(s) were processed", "", root.viewModel ? root.viewModel.slideCount : 0)
                      .arg(root.viewModel ? root.viewModel.slideIndex : 0)
        }
        Marlo.Label {
            objectName: "remainingLine"
            Layout.alignment: Qt.AlignHCenter
            color: Gui.Theme.palette.textSecondaryColor
            font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
            // Only while the render runs, and not before the first estimate
            // (-1): never a meaningless time.
            text: root.__state !== ConvertViewModel.ConvertState || root.viewModel.remainingTime < 0 ? ""
                : qsTr("%1 left").arg(Base.Transform.timeToString(root.viewModel.remainingTime, "remain"))
        }
        Row {
            Layout.topMargin: 12
            Layout.alignment: Qt.AlignHCenter
            spacing: 17.5

            Marlo.ShadowButton {
                objectName: "cancelButton"
                height: 40
                width: Math.max(80, Math.ceil(implicitWidth))
                leftPadding: 20
                rightPadding: 20
                text: qsTr("Cancel")
                action: cancelAction
            }
            Marlo.PrimaryButton {
                objectName: "pauseButton"
                height: 40
                width: Math.max(80, Math.ceil(implicitWidth))
                leftPadding: 20
                rightPadding: 20
                text: root.__paused ? qsTr("Resume") : qsTr("Pause")
                action: pauseResumeAction
            }
        }
    }
}
