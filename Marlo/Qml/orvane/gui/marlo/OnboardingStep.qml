// One card of the introduction.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Rectangle {
    id: root

    property url imageSource
    property bool imagePlaying: true
    property string description
    property string primaryButtonText
    property string secondaryButtonText

    signal primaryClicked()
    signal secondaryClicked()

    implicitWidth: 611
    implicitHeight: 265 + 24 + descriptionLabel.implicitHeight + 24 + 40 + 24
    radius: 4
    color: Gui.Theme.palette.lightBaseColor

    AnimatedImage {
        id: picture
        width: parent.width
        height: 265
        source: root.imageSource
        fillMode: Image.PreserveAspectFit
        playing: root.imagePlaying && root.visible
        onPlayingChanged: if (!playing) currentFrame = 0
    }
    Label {
        id: descriptionLabel
        anchors { top: picture.bottom; topMargin: 24; horizontalCenter: parent.horizontalCenter }
        width: parent.width * 2 / 3
        horizontalAlignment: Text.AlignHCenter
        text: root.description
        wrapMode: Text.Wrap
        color: Gui.Theme.palette.textSecondaryColor
    }
    Row {
        anchors { bottom: parent.bottom; bottomMargin: 24; horizontalCenter: parent.horizontalCenter }
        spacing: 8
        TransparentButton {
            visible: root.secondaryButtonText.length > 0
            width: Math.max(100, implicitWidth)
            text: root.secondaryButtonText
            onClicked: root.secondaryClicked()
        }
        PrimaryButton {
            visible: root.primaryButtonText.length > 0
            width: Math.max(100, implicitWidth)
            text: root.primaryButtonText
            onClicked: root.primaryClicked()
        }
    }
}
