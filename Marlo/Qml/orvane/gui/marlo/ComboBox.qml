import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.gui 1.0 as Gui

Gui.ComboBox {
    id: root
    implicitWidth: 200
    implicitHeight: 40
    font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
    contentHorizontalPadding: 12
    indicatorSource: popup.visible ? "qrc:/image/arrow-up.png" : "qrc:/image/arrow-down.png"

    contentItem: Text {
        leftPadding: root.contentHorizontalPadding
        width: root.width - root.indicator.width - 10
        text: root.displayText
        color: root.contentItemTextColor
        font: root.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    delegate: QQC2.ItemDelegate {
        id: delegateItem
        width: root.width
        height: 40
        hoverEnabled: true
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            leftPadding: root.contentHorizontalPadding - delegateItem.leftPadding
            text: root.itemText(modelData, model)
            color: root.delegateTextColor
            font: root.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: delegateItem.pressed ? root.delegatePressedColor
                 : delegateItem.hovered || delegateItem.highlighted ? root.delegateHoverColor : "transparent"
        }
    }

    background: Rectangle {
        radius: 2
        color: root.pressed ? Gui.Theme.palette.grayBaseColor
             : (root.hovered || root.popup.visible) ? Gui.Theme.palette.hoveredColor : Gui.Theme.palette.lightBaseColor
        border.width: (root.hovered || root.popup.visible || root.pressed) ? 0 : 1
        border.color: Gui.Theme.palette.borderColor
    }
}
