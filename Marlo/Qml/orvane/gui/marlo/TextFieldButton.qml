import QtQuick 2.15

Item {
    id: root
    property string title
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias buttonText: button.text
    readonly property alias textField: field
    readonly property alias button: button
    signal editingFinished()
    signal buttonClicked()
    implicitWidth: 500
    implicitHeight: (title.length > 0 ? label.implicitHeight + 8 : 0) + 40
    Label { id: label; visible: root.title.length > 0; text: root.title }
    TextField {
        id: field
        anchors { left: parent.left; right: button.left; rightMargin: 8; bottom: parent.bottom }
        height: 40
        onEditingFinished: root.editingFinished()
    }
    PrimaryButton {
        id: button
        anchors { right: parent.right; bottom: parent.bottom }
        width: Math.max(144, implicitWidth)
        onClicked: root.buttonClicked()
    }
}
