import QtQuick 2.15

Item {
    id: root
    property string title
    property url titleIconSource
    property string tooltipText
    property var listModel: null
    property Component description: null
    readonly property alias comboBox: combo
    signal tooltipIconClicked()
    implicitWidth: 400
    implicitHeight: titleRow.height + 8 + combo.height + (loader.item ? loader.height + 4 : 0)
    Row {
        id: titleRow
        spacing: 4
        height: 24
        Image { source: root.titleIconSource; visible: root.titleIconSource.toString().length > 0
                anchors.verticalCenter: parent.verticalCenter }
        Label { text: root.title; anchors.verticalCenter: parent.verticalCenter }
        TooltipIcon { visible: root.tooltipText.length > 0; tooltipTextShown: root.tooltipText
                      anchors.verticalCenter: parent.verticalCenter; onClicked: root.tooltipIconClicked() }
    }
    ComboBox {
        id: combo
        anchors.top: titleRow.bottom
        anchors.topMargin: 8
        width: parent.width
        model: root.listModel ? root.listModel.list : []
        currentIndex: root.listModel ? root.listModel.index : -1
        onActivated: if (root.listModel) root.listModel.index = index
    }
    Loader { id: loader; anchors.top: combo.bottom; anchors.topMargin: 4; width: parent.width
             sourceComponent: root.description }
}
