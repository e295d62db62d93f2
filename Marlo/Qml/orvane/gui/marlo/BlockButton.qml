// A tile: picture at the top left, wrapped text at the bottom. The picture is
// a coloured image, a round image (roundImage), or any item imageComponent
// makes.
import QtQuick 2.15
import QtQml 2.15 as QQml   // Binding.restoreMode: QtQuick's own Binding is older
import orvane.gui 1.0 as Gui

FocusScope {
    id: root

    property url imageSource
    property real imageRotation: 0
    property color imageColor: "transparent"
    property real imageMargins: 16
    property real imageWidth: -1
    property real imageHeight: -1
    property bool roundImage: false
    property Component imageComponent: null
    property url serviceIconSource
    property string text
    property bool shadowEnabled: false
    readonly property alias imageItem: picture.item

    signal clicked()

    implicitWidth: 170
    implicitHeight: 76

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: mouse.pressed ? Gui.Theme.palette.pressedLightBaseColor
             : mouse.containsMouse ? Gui.Theme.palette.hoveredLightBaseColor : Gui.Theme.palette.lightBaseColor
        border.width: root.shadowEnabled && !Gui.Theme.palette.darkTheme ? 1 : 0
        border.color: Qt.rgba(0, 0, 0, 0.08)
    }
    Component {
        id: coloredImage
        Gui.ColoredImage { source: root.imageSource; color: root.imageColor }
    }
    Component {
        id: roundedImage
        Gui.RoundImage { source: root.imageSource }
    }
    // -1 keeps the picture's natural size.
    Loader {
        id: picture
        x: root.imageMargins
        y: root.imageMargins
        rotation: root.imageRotation
        sourceComponent: root.imageComponent ? root.imageComponent : root.roundImage ? roundedImage : coloredImage
        QQml.Binding {
            target: picture.item; property: "width"; value: root.imageWidth
            when: root.imageWidth >= 0 && !!picture.item; restoreMode: QQml.Binding.RestoreBindingOrValue
        }
        QQml.Binding {
            target: picture.item; property: "height"; value: root.imageHeight
            when: root.imageHeight >= 0 && !!picture.item; restoreMode: QQml.Binding.RestoreBindingOrValue
        }
    }
    Image {
        anchors { right: picture.right; bottom: picture.bottom; margins: -4 }
        source: root.serviceIconSource
        visible: root.serviceIconSource.toString().length > 0
    }
    Label {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16; rightMargin: 16
                  bottomMargin: 24 - lineHeight / 2 }
        text: root.text
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
