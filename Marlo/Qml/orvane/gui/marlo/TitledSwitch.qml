import QtQuick 2.15

Item {
    id: root
    property string title
    property alias checked: control.checked
    property Component description: null
    readonly property alias switchItem: control
    signal toggled()
    implicitWidth: 400
    implicitHeight: Math.max(label.implicitHeight, control.implicitHeight) + (loader.item ? loader.height + 4 : 0)
    Label { id: label; text: root.title; anchors.left: parent.left; anchors.right: control.left; anchors.rightMargin: 8
            wrapMode: Text.Wrap }
    Switch { id: control; anchors.right: parent.right; anchors.verticalCenter: label.verticalCenter
             onToggled: root.toggled() }
    Loader { id: loader; anchors.top: label.bottom; anchors.topMargin: 4; width: parent.width
             sourceComponent: root.description }
}
