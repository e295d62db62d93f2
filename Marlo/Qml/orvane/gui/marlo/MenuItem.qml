import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.MenuItem {
    id: root

    property bool hidden: subMenu ? subMenu.hidden : false
    property bool radioSelectable: false

    visible: !hidden
    checkable: radioSelectable
    implicitWidth: leftPadding + (checkIcon.visible ? 28 : 0) + label.implicitWidth + (arrow.visible ? 28 + badge.width : 0)
                   + rightPadding
    implicitHeight: visible ? 36 : 0
    padding: 8
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    opacity: enabled ? 1 : Gui.Theme.palette.disabledOpacity

    background: Rectangle {
        color: root.pressed ? Gui.Theme.palette.listPressedColor
             : root.highlighted ? Gui.Theme.palette.listHoveredColor : "transparent"
        radius: 2
    }

    contentItem: Item {
        Image {
            id: checkIcon
            anchors.verticalCenter: parent.verticalCenter
            visible: root.checkable
            width: 20
            height: 20
            source: !root.checkable ? ""
                  : root.radioSelectable ? (root.checked ? "qrc:/image/checkmark-small.png" : "")
                  : root.checked ? "qrc:/image/checkbox-checked.png" : "qrc:/image/checkbox.png"
        }
        Text {
            id: label
            anchors.left: checkIcon.visible ? checkIcon.right : parent.left
            anchors.leftMargin: checkIcon.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: Gui.Theme.palette.textColor
        }
        Rectangle {
            id: badge
            anchors.right: arrow.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: root.subMenu !== null && badgeText.text.length > 0
            height: 18
            width: badgeText.implicitWidth + 8
            radius: 2
            color: Gui.Theme.palette.lightGrayBaseColor
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: root.subMenu && root.subMenu.subMenuSelectedValue !== undefined ? root.subMenu.subMenuSelectedValue : ""
                font.pixelSize: Gui.Theme.textMetrics.h3PixelSize
                color: Gui.Theme.palette.textSecondaryColor
            }
        }
        Image {
            id: arrow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.subMenu !== null
            source: visible ? "qrc:/image/arrow-right.png" : ""
        }
    }
}
