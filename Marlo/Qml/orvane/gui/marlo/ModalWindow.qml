// In-window dialog frame: header with back button, title and close cross;
// optionally over a blurred picture of what lies behind it (blurSourceItem,
// the part blurSourceRect of it; an empty rectangle takes the whole item).
import QtQuick 2.15
import QtGraphicalEffects 1.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui

FocusScope {
    id: root

    default property alias content: contentArea.data
    property string title
    property bool closable: true
    property bool backButtonVisible: false
    property bool shadowEnabled: true
    property var headerAction: null
    property color backgroundColor: Gui.Theme.palette.lightBaseColor
    property real backgroundOpacity: 1
    property Item blurSourceItem: null
    property rect blurSourceRect
    readonly property alias contentArea: contentArea

    signal closeRequested()
    signal backRequested()

    implicitWidth: 852
    implicitHeight: 520

    // Made only while there is something to blur.
    Loader {
        objectName: "blur"
        anchors.fill: parent
        active: !!root.blurSourceItem
        sourceComponent: Item {
            readonly property alias source: behind
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                sourceItem: root.blurSourceItem
                sourceRect: root.blurSourceRect
                visible: false
            }
            FastBlur {
                anchors.fill: parent
                source: behind
                radius: 50
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 4
        color: root.backgroundColor
        opacity: root.backgroundOpacity
        border.width: root.shadowEnabled && !Gui.Theme.palette.darkTheme ? 1 : 0
        border.color: Qt.rgba(0, 0, 0, 0.1)
    }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        height: 64 - 24

        IconButton {
            id: back
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            visible: root.backButtonVisible
            iconSource: "qrc:/image/normal-right-arrow.png"
            iconRotation: 180
            onClicked: root.backRequested()
        }
        Label {
            anchors { left: back.visible ? back.right : parent.left; leftMargin: back.visible ? 8 : 0
                      right: close.left; verticalCenter: parent.verticalCenter }
            text: root.title
            font.pixelSize: Gui.Theme.textMetrics.h1PixelSize
            font.letterSpacing: 0.7
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            MouseArea {
                anchors.fill: parent
                enabled: !!root.headerAction && root.headerAction.enabled !== false
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.headerAction.trigger()
            }
        }
        IconButton {
            id: close
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            visible: root.closable
            iconSource: "qrc:/image/cross.png"
            onClicked: root.closeRequested()
        }
    }
    Item {
        id: contentArea
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
    }

    Shortcut {
        sequences: Base.Platform.isWindows() ? [StandardKey.Close, "Escape", "Ctrl+W"] : [StandardKey.Close, "Escape"]
        enabled: root.visible && root.activeFocus && root.closable
        onActivated: root.closeRequested()
    }
}
