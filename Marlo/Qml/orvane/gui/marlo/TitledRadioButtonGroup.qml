import QtQuick 2.15

Column {
    id: root
    property string title
    property string tooltipText
    property var listModel: null
    spacing: 12
    Row {
        spacing: 4
        visible: root.title.length > 0
        Label { text: root.title }
        TooltipIcon { visible: root.tooltipText.length > 0; tooltipTextShown: root.tooltipText }
    }
    Repeater {
        model: root.listModel ? root.listModel.variantList : []
        RadioButton {
            text: modelData.label !== undefined ? modelData.label : "" + modelData
            description: modelData.description !== undefined ? modelData.description : ""
            checked: root.listModel.index === index
            onClicked: root.listModel.index = index
        }
    }
}
