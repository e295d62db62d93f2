// Player bar: previous, play or pause, next, the time and the item's title.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import orvane.gui 1.1 as Gui
import "time.js" as Time

RowLayout {
    id: root

    // A player view model: player (state, time, maxTime), playAction,
    // nextAction, previousAction and currentItem.title.
    property var viewModel: null
    // The player state that means "playing".
    property int playingState: 1
    readonly property bool hasSource: !!viewModel && !!viewModel.player && viewModel.player.maxTime > 0
    readonly property bool playing: hasSource && viewModel.player.state === playingState
    readonly property string timeText: hasSource
        ? "%1 / %2".arg(Time.format(viewModel.player.time)).arg(Time.format(viewModel.player.maxTime)) : ""

    signal controlClicked()

    function __run(actionName) {
        controlClicked()
        viewModel[actionName].trigger()
    }

    readonly property QQC2.Action playAction: QQC2.Action {
        shortcut: "Media Play"
        enabled: !!root.viewModel && root.viewModel.playAction.enabled
        onTriggered: root.__run("playAction")
    }
    readonly property QQC2.Action nextAction: QQC2.Action {
        shortcut: "Ctrl+Right"
        enabled: !!root.viewModel && root.viewModel.nextAction.enabled
        onTriggered: root.__run("nextAction")
    }
    readonly property QQC2.Action previousAction: QQC2.Action {
        shortcut: "Ctrl+Left"
        enabled: !!root.viewModel && root.viewModel.previousAction.enabled
        onTriggered: root.__run("previousAction")
    }

    spacing: 0

    Gui.IconButton {
        objectName: "previousButton"
        iconSource: "qrc:/image/previous.png"
        tooltipText: qsTr("Previous")
        normalColor: Gui.Theme.palette.primaryColor
        enabled: root.hasSource
        onClicked: root.previousAction.trigger()
    }
    Gui.IconButton {
        objectName: "playButton"
        Layout.leftMargin: 12
        iconSource: root.playing ? "qrc:/image/pause.png" : "qrc:/image/play.png"
        tooltipText: root.playing ? qsTr("Pause") : qsTr("Play")
        normalColor: Gui.Theme.palette.primaryColor
        enabled: root.hasSource
        onClicked: root.playAction.trigger()
    }
    Gui.IconButton {
        objectName: "nextButton"
        Layout.leftMargin: 12
        iconSource: "qrc:/image/next.png"
        tooltipText: qsTr("Next")
        normalColor: Gui.Theme.palette.primaryColor
        enabled: root.hasSource
        onClicked: root.nextAction.trigger()
    }
    Gui.Label {
        objectName: "timeLabel"
        Layout.leftMargin: 16
        Layout.minimumWidth: 120
        text: root.timeText
    }
    Gui.Label {
        objectName: "titleLabel"
        Layout.fillWidth: true
        text: root.viewModel && root.viewModel.currentItem ? root.viewModel.currentItem.title : ""
        elide: Text.ElideRight
    }
}
