// A round media thumbnail with a state overlay: progress ring, fade, state
// icon button or error mark.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Rectangle {
    id: root

    enum ItemState { BusyState, DownloadState, RestartState, ErrorState, PlayingState, PausedState, IdleState }

    property url imageSource
    property int itemState: -1
    property real progress: 0
    property url busyStateIconSource: "qrc:/image/cross.png"
    property string errorTooltip
    property int errorTooltipAlign: Qt.AlignHCenter
    required property var cancelAction
    required property var downloadAction
    required property var restartAction
    required property var pauseAction
    required property var playAction

    // What the overlay shows in the current state.
    readonly property bool ringVisible: itemState === MediaItemControl.ItemState.BusyState
        || (itemState === MediaItemControl.ItemState.DownloadState && progress > 0)
    readonly property bool ringBackgroundVisible: itemState === MediaItemControl.ItemState.BusyState
    readonly property real fadeOpacity: {
        switch (itemState) {
        case MediaItemControl.ItemState.BusyState:
        case MediaItemControl.ItemState.DownloadState:
        case MediaItemControl.ItemState.RestartState: return 0.6
        case MediaItemControl.ItemState.ErrorState:
        case MediaItemControl.ItemState.PlayingState: return 0.4
        case MediaItemControl.ItemState.PausedState: return 0.2
        default: return 0
        }
    }
    readonly property url stateIconSource: {
        switch (itemState) {
        case MediaItemControl.ItemState.BusyState: return busyStateIconSource
        case MediaItemControl.ItemState.DownloadState: return "qrc:/image/download-minimal.png"
        case MediaItemControl.ItemState.RestartState: return "qrc:/image/restart.png"
        case MediaItemControl.ItemState.PlayingState: return "qrc:/image/pause.png"
        case MediaItemControl.ItemState.PausedState: return "qrc:/image/play.png"
        default: return ""
        }
    }
    readonly property var stateAction: {
        switch (itemState) {
        case MediaItemControl.ItemState.BusyState: return cancelAction
        case MediaItemControl.ItemState.DownloadState: return downloadAction
        case MediaItemControl.ItemState.RestartState: return restartAction
        case MediaItemControl.ItemState.PlayingState: return pauseAction
        case MediaItemControl.ItemState.PausedState: return playAction
        default: return null
        }
    }

    width: 40
    height: 40
    radius: width / 2
    color: "transparent"
    clip: true

    Gui.RoundImage {
        anchors.fill: parent
        decodedSize: Qt.size(root.width, root.height)
        source: root.imageSource
    }

    Rectangle {
        objectName: "fade"
        anchors.fill: parent
        radius: width / 2
        color: root.itemState === MediaItemControl.ItemState.ErrorState ? Gui.Theme.palette.errorColor : "black"
        opacity: root.fadeOpacity
    }

    Canvas {
        id: ring
        objectName: "ring"

        // Clockwise from the top, 3.6 degrees per percent.
        readonly property real sweep: Math.max(0, Math.min(100, root.progress)) * 3.6 * Math.PI / 180
        readonly property real lineWidth: root.width * 0.05
        readonly property real ringRadius: root.width * 0.45 - lineWidth / 2

        anchors.fill: parent
        visible: root.ringVisible
        onSweepChanged: requestPaint()
        onVisibleChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = lineWidth
            var cx = width / 2, cy = height / 2, start = -Math.PI / 2
            if (root.ringBackgroundVisible) {
                ctx.strokeStyle = "#808080"
                ctx.beginPath()
                ctx.arc(cx, cy, ringRadius, 0, 2 * Math.PI, false)
                ctx.stroke()
            }
            if (sweep > 0) {
                ctx.strokeStyle = root.ringBackgroundVisible ? "#ffffff" : "#808080"
                ctx.beginPath()
                ctx.arc(cx, cy, ringRadius, start, start + sweep, false)
                ctx.stroke()
            }
        }
    }

    Gui.ColoredImage {
        objectName: "errorIcon"
        anchors.centerIn: parent
        source: "qrc:/image/exclamation.png"
        visible: root.itemState === MediaItemControl.ItemState.ErrorState

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onEntered: if (typeof windowTooltip !== "undefined" && windowTooltip && root.errorTooltip.length > 0)
                           windowTooltip.showTooltip(root.errorTooltip, parent, root.errorTooltipAlign)
            onExited: if (typeof windowTooltip !== "undefined" && windowTooltip) windowTooltip.hideTooltip()
        }
    }

    Gui.IconButton {
        objectName: "stateButton"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: root.stateIconSource.toString().length > 0
        iconSource: root.stateIconSource
        normalColor: "white"
        hoveredColor: "white"
        onClicked: if (root.stateAction) root.stateAction.trigger()
    }
}
