// Themed combo box. Delegate text: modelData[textRole] for an array model,
// model[textRole] for other models, modelData without a role.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0

T.ComboBox {
    id: root

    property url indicatorSource
    property real contentHorizontalPadding: 10
    property int contentState: TextFieldStates.DefaultState
    property color delegateHoverColor: Theme.palette.listHoveredColor
    property color delegatePressedColor: Theme.palette.listPressedColor
    property color highlightedTextColor: Theme.palette.highlightedTextColor
    property color delegateTextColor: Theme.palette.textColor
    property color contentItemTextColor: Theme.palette.textColor

    function itemText(modelData, model) {
        if (!textRole)
            return modelData === undefined ? "" : "" + modelData
        if (Array.isArray(root.model))
            return "" + modelData[textRole]
        return "" + model[textRole]
    }

    implicitWidth: 200
    implicitHeight: 40
    padding: 0
    rightPadding: 10

    delegate: QQC2.ItemDelegate {
        id: delegateItem
        width: root.width
        height: root.height
        hoverEnabled: true
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            leftPadding: root.contentHorizontalPadding
            text: root.itemText(modelData, model)
            color: delegateItem.highlighted ? root.highlightedTextColor : root.delegateTextColor
            font.pixelSize: Theme.textMetrics.pixelSize
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: delegateItem.pressed ? root.delegatePressedColor
                 : delegateItem.hovered ? root.delegateHoverColor : "transparent"
        }
    }

    indicator: ColoredImage {
        x: root.width - width - root.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        source: root.indicatorSource
        color: root.contentItemTextColor
    }

    contentItem: Text {
        leftPadding: root.contentHorizontalPadding
        width: root.width - root.indicator.width - 10
        text: root.displayText
        color: root.contentItemTextColor
        font.pixelSize: Theme.textMetrics.pixelSize
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        color: Theme.palette.baseColor
        border.color: root.contentState === TextFieldStates.ErrorState ? Theme.palette.errorColor
                                                                       : Theme.palette.borderColor
        radius: 2
    }

    popup: T.Popup {
        y: root.height
        width: root.width
        implicitHeight: contentItem.implicitHeight
        padding: 0
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
        }
        background: Rectangle {
            color: Theme.palette.baseColor
            border.color: Theme.palette.borderColor
        }
    }
}
