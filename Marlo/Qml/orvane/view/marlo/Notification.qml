// One notification of the notification centre.
import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

Rectangle {
    id: root

    required property var viewModel
    property bool allNotificationsMode: false
    readonly property var pictures: ["qrc:/image/notification-web.png", "qrc:/image/notification-info.png",
                                     "qrc:/image/notification-done.png", "qrc:/image/notification-error.png"]

    implicitWidth: 348
    implicitHeight: column.implicitHeight + 32
    radius: 4
    color: Gui.Theme.palette.popupBackgroundColor
    opacity: allNotificationsMode ? 0.85 : 1
    border.width: allNotificationsMode || Gui.Theme.palette.darkTheme ? 0 : 1
    border.color: Qt.rgba(0, 0, 0, 0.1)

    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        enabled: !root.allNotificationsMode
        preventStealing: true
        onWheel: wheel.accepted = true
    }

    Image {
        id: picture
        x: 16
        y: 16
        width: 20
        height: 20
        source: root.viewModel && root.viewModel.type < 4 ? root.pictures[root.viewModel.type] : ""
    }
    Column {
        id: column
        anchors { left: picture.right; leftMargin: 12; right: parent.right; rightMargin: 40; top: parent.top; topMargin: 16 }
        spacing: 6
        Marlo.Label {
            width: parent.width
            text: root.viewModel ? root.viewModel.title : ""
            font.pixelSize: Gui.Theme.textMetrics.h4PixelSize
            font.weight: root.allNotificationsMode ? Font.Normal : Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Marlo.Label {
            width: parent.width
            visible: text.length > 0
            text: root.viewModel ? root.viewModel.description : ""
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            color: Gui.Theme.palette.textSecondaryColor
            onLinkActivated: Marlo.Links.open(link)
        }
        Row {
            spacing: 16
            Repeater {
                model: root.viewModel ? [root.viewModel.firstAction, root.viewModel.secondAction] : []
                Marlo.LinkButton {
                    visible: !!modelData && modelData.title.length > 0
                    text: modelData ? modelData.title : ""
                    onClicked: if (modelData.action) modelData.action.trigger()
                }
            }
        }
    }
    Marlo.IconButton {
        anchors { top: parent.top; right: parent.right; margins: 12 }
        visible: !root.allNotificationsMode || hover.hovered
        iconSource: "qrc:/image/cross.png"
        tooltipText: qsTr("Close")
        onClicked: root.allNotificationsMode ? root.viewModel.remove() : root.viewModel.close()
    }
    Marlo.Label {
        anchors { top: parent.top; right: parent.right; margins: 14 }
        visible: root.allNotificationsMode && !hover.hovered
        text: root.viewModel ? Base.Transform.timeToString(Date.now() - root.viewModel.timestamp * 1000,
                                                          "remain-short") : ""
        font.pixelSize: Gui.Theme.textMetrics.h5PixelSize
        color: Gui.Theme.palette.textSecondaryColor
    }
}
