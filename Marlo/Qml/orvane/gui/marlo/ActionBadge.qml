// A wide banner with a title, a description, a link and a button.
import QtQuick 2.15
import QtGraphicalEffects 1.15
import orvane.gui 1.0 as Gui

Item {
    id: root

    enum Type { Primary, Secondary, Critical }
    property int type: ActionBadge.Primary
    property string title
    property string description
    property string linkText
    property string buttonText
    property url buttonIconSource
    property bool buttonVisible: true
    property Item blurSource: null
    property var modalDialogItem: null
    readonly property color __titleColor: type === ActionBadge.Secondary ? "black" : "white"

    signal linkActivated(string link)
    signal buttonClicked()

    implicitWidth: 904
    implicitHeight: 56

    FastBlur {
        anchors.fill: parent
        visible: !!root.blurSource
        source: root.blurSource ? root.blurSource : null
        radius: 32
    }
    Rectangle {
        anchors.fill: parent
        radius: 2
        color: root.type === ActionBadge.Primary ? Gui.Theme.palette.primaryColor
             : root.type === ActionBadge.Critical ? Gui.Theme.palette.redColor : "white"
        opacity: root.type === ActionBadge.Critical ? 0.7 : root.type === ActionBadge.Secondary ? 0.8 : 1
        border.width: root.type === ActionBadge.Secondary ? 1 : 0
        border.color: Gui.Theme.palette.borderColor
    }
    Column {
        anchors { left: parent.left; leftMargin: 16; right: button.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        Label { text: root.title; color: root.__titleColor; font.weight: Font.DemiBold; elide: Text.ElideRight
                width: parent.width }
        Row {
            spacing: 8
            Label {
                visible: text.length > 0
                text: root.description
                font.pixelSize: Gui.Theme.textMetrics.h3PixelSize
                color: root.type === ActionBadge.Primary ? Gui.Theme.palette.primaryBadgeDescriptionColor
                     : root.type === ActionBadge.Secondary ? Gui.Theme.palette.secondaryBadgeDescriptionColor
                                                           : Gui.Theme.palette.criticalBadgeDescriptionColor
            }
            Label {
                visible: text.length > 0
                text: root.linkText
                textFormat: Text.StyledText
                font.pixelSize: Gui.Theme.textMetrics.h3PixelSize
                color: root.__titleColor
                linkColor: root.__titleColor
                onLinkActivated: root.linkActivated(link)
            }
        }
    }
    ShadowButton {
        id: button
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        visible: root.buttonVisible && root.buttonText.length > 0
        height: 36
        width: Math.max(126, implicitWidth)
        backgroundColor: "white"
        textColor: "black"
        textHoveredColor: "black"
        text: root.buttonText
        iconSource: root.buttonIconSource
        onClicked: root.buttonClicked()
    }
    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Gui.Theme.palette.fadeLightColor
        opacity: root.modalDialogItem && root.modalDialogItem.active ? 0.6 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
