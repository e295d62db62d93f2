// The kit's scroll bar: an 8-wide bar, shown only while there is more to see.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Item {
    id: root

    property Flickable flickable: null
    property color color: Gui.Theme.palette.grayBaseColor
    property real visibleWidth: 8
    property real neededOffset: 4
    readonly property bool __needed: !!flickable && flickable.contentHeight > flickable.height
    readonly property real __ratio: __needed ? Math.max(0.05, flickable.height / flickable.contentHeight) : 1

    implicitWidth: 16
    visible: __needed

    Rectangle {
        x: root.neededOffset
        width: root.visibleWidth
        radius: 2
        color: root.color
        height: root.height * root.__ratio
        y: root.__needed ? (root.height - height) * root.flickable.contentY
                           / Math.max(1, root.flickable.contentHeight - root.flickable.height) : 0
    }
}
