// Banner with a header: a text with a logo, or a picture.
import QtQuick 2.15
import QtQuick.Window 2.15
import orvane.gui 1.0 as Gui

Rectangle {
    id: root

    property string titleText
    property url closeIconSource
    property url logoIconSource
    property string url
    property bool shown: false
    readonly property bool pictureShown: picture.source.toString().length > 0
    property Theme theme: Theme {}

    signal titleLinkActivated(string link)
    signal advertisementClosed()
    signal advertisementClicked()

    function show(url, text, bannerId) {
        root.url = url
        textLabel.text = text
        picture.source = bannerId
        shown = true
    }

    implicitWidth: 400
    color: theme.palette.windowColor
    clip: true
    visible: height > 0
    height: shown ? delimiter.height + header.height + Math.max(textPart.visible ? textPart.height : 0,
                                                               picture.visible ? picture.height : 0) : 0
    Behavior on height { NumberAnimation { duration: 100 } }

    Rectangle {
        id: delimiter
        width: parent.width
        height: 1 / Screen.devicePixelRatio
        color: root.theme.palette.delimiterColor
    }

    Item {
        id: header
        anchors { top: delimiter.bottom; left: parent.left; right: parent.right }
        height: Math.max(titleLabel.implicitHeight, 20) + 8

        Gui.Label {
            id: titleLabel
            anchors.centerIn: parent
            text: root.titleText
            textFormat: Text.StyledText
            linkColor: root.theme.palette.linkColor
            font.pixelSize: root.theme.textMetrics.smallPixelSize
            onLinkActivated: root.titleLinkActivated(link)
        }

        SystemButton {
            objectName: "closeButton"
            anchors { top: parent.top; right: parent.right }
            width: 20
            height: 20
            iconSource: root.closeIconSource
            normalOpacity: 0.10
            hoveredOpacity: 0.5
            pressedOpacity: 0.75
            onClicked: {
                root.shown = false
                root.advertisementClosed()
            }
        }
    }

    Row {
        id: textPart
        objectName: "textPart"
        anchors { top: header.bottom; horizontalCenter: parent.horizontalCenter }
        visible: !root.pictureShown
        spacing: 6
        height: Math.max(logo.height, textLabel.implicitHeight) + 8

        Gui.ColoredImage {
            id: logo
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: root.logoIconSource
            color: root.theme.palette.linkColor
        }
        Gui.Label {
            id: textLabel
            anchors.verticalCenter: parent.verticalCenter
            color: root.theme.palette.linkColor
        }
    }

    Image {
        id: picture
        objectName: "picture"
        anchors { top: header.bottom; horizontalCenter: parent.horizontalCenter }
        visible: root.pictureShown
        fillMode: Image.PreserveAspectFit
    }

    MouseArea {
        anchors { top: header.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        cursorShape: Qt.PointingHandCursor
        onClicked: root.advertisementClicked()
    }
}
