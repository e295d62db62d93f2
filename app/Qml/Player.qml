// The preview panel: the slideshow's picture with play/pause, a time slider
// and mute. It points the preview player at the slideshow while it exists.
import QtQuick 2.15
import QtQml 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import orvane.base 1.0 as Base
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.multimedia 1.0

Item {
    id: root

    required property var viewModel

    readonly property var player: viewModel ? viewModel.player : null
    readonly property bool playing: !!player && player.state === Player.PlayState
    readonly property alias togglePlayAction: togglePlayAction
    readonly property alias muteAction: muteAction
    readonly property alias frameMenu: frameMenu

    signal closeRequested()

    implicitWidth: 366
    implicitHeight: 206

    Component.onCompleted: {
        if (viewModel) {
            viewModel.surface = surface
            viewModel.initialize()
        }
        forceActiveFocus()
    }
    Component.onDestruction: {
        if (viewModel)
            viewModel.deinitialize()
    }

    Action {
        id: togglePlayAction
        text: root.playing ? qsTr("Pause") : qsTr("Play")
        // A stopped player has no sound output or nothing to play.
        enabled: root.playing || (!!root.player && root.player.state === Player.PauseState)
        shortcut: "Space"
        onTriggered: root.playing ? root.player.pause() : root.player.play()
    }

    Action {
        id: muteAction
        text: qsTr("Mute")
        checkable: true
        checked: !!root.player && root.player.volume === root.player.minVolume
        enabled: !!root.viewModel
        shortcut: "Ctrl+M"
        onTriggered: root.player.muted = !root.player.muted
    }

    Binding {
        target: root.viewModel
        property: "surfaceHeight"
        value: frameArea.height
        when: !!root.viewModel
        restoreMode: Binding.RestoreNone
    }

    Rectangle {
        anchors.fill: parent
        color: Gui.Theme.palette.blackBaseColor

        Item {
            id: frameArea
            objectName: "frameArea"
            anchors.fill: parent

            VideoSurface {
                id: surface
                anchors.fill: parent
            }

            MouseArea {
                id: frameMouseArea
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                onClicked: {
                    if (mouse.button === Qt.RightButton)
                        frameMenu.popup(frameMouseArea, mouse.x, mouse.y)
                    else
                        togglePlayAction.trigger()
                }
            }
        }

        Gui.IconButton {
            objectName: "closeButton"
            anchors { top: parent.top; right: parent.right; margins: 8 }
            iconSource: "qrc:/image/cross.png"
            normalColor: Gui.Theme.palette.whiteBaseColor
            hoveredColor: Gui.Theme.palette.whiteBaseColor
            pressedColor: Gui.Theme.palette.whiteBaseColor
            onClicked: root.closeRequested()
        }

        RowLayout {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                      leftMargin: 8; rightMargin: 8; bottomMargin: 12 }
            spacing: 8

            Gui.IconButton {
                objectName: "playButton"
                iconSource: root.playing ? "qrc:/image/pause.png" : "qrc:/image/play.png"
                normalColor: Gui.Theme.palette.whiteBaseColor
                hoveredColor: Gui.Theme.palette.whiteBaseColor
                pressedColor: Gui.Theme.palette.whiteBaseColor
                enabled: togglePlayAction.enabled
                onClicked: togglePlayAction.trigger()
            }

            Gui.Label {
                id: timeLabel
                objectName: "timeLabel"
                color: Gui.Theme.palette.whiteBaseColor
                font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
                text: Base.Transform.timeToString(root.player ? root.player.time : 0, "mm:ss")
                // Frozen, so the slider does not jitter as the digits change.
                Component.onCompleted: Layout.preferredWidth = implicitWidth
            }

            Marlo.Slider {
                objectName: "timeSlider"
                Layout.fillWidth: true
                from: root.player ? root.player.minTime : 0
                to: root.player ? root.player.maxTime : 0
                stepSize: 1
                value: root.player ? root.player.time : 0
                // Only the user's drag seeks; the binding above never does.
                onValueChanged: {
                    if (pressed && root.player)
                        root.player.time = value
                }
            }

            Gui.Label {
                objectName: "maxTimeLabel"
                color: Gui.Theme.palette.whiteBaseColor
                font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
                text: Base.Transform.timeToString(root.player ? root.player.maxTime : 0, "mm:ss")
            }
        }
    }

    Marlo.Menu {
        id: frameMenu
        objectName: "frameMenu"

        Marlo.MenuItem { action: togglePlayAction }
        Marlo.MenuSeparator {}
        Marlo.MenuItem {
            action: muteAction
            // The small check mark rather than a check box.
            radioSelectable: true
        }
    }
}
