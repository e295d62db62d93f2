// A popup with a triangle pointing at the item it is shown for.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Gui.Popup {
    id: root

    property Component contentItem: null
    readonly property alias loadedItem: loader.item
    property real triangleSize: 10
    property real __arrowOffset: 0

    function showPopup(alignItem, align, xOffset, yOffset, animation) {
        __alignItem = alignItem
        __align = align === undefined ? Qt.AlignBottom : align
        __xOffset = xOffset || 0
        __yOffset = yOffset || 0
        __place()
        if (animation === false)
            openWithoutAnimation()
        else
            open()
    }

    function __place() {
        if (!__alignItem || !parent)
            return
        var p = __alignItem.mapToItem(parent, 0, 0)
        var gap = margin + triangleSize
        if (__align === Qt.AlignTop || __align === Qt.AlignBottom) {
            x = p.x + __alignItem.width / 2 - width / 2 + __xOffset
            y = __align === Qt.AlignTop ? p.y - height - gap + __yOffset : p.y + __alignItem.height + gap + __yOffset
        } else {
            y = p.y + __alignItem.height / 2 - height / 2 + __yOffset
            x = __align === Qt.AlignLeft ? p.x - width - gap + __xOffset : p.x + __alignItem.width + gap + __xOffset
        }
    }

    onUpdatePositionRequested: __place()
    onWidthChanged: __place()
    onHeightChanged: __place()
    implicitWidth: Math.max(150, loader.item ? loader.item.implicitWidth : 0)
    implicitHeight: loader.item ? loader.item.implicitHeight : 200
    width: implicitWidth
    height: implicitHeight
    z: 900
    openAnimation: NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 150 }

    Rectangle {
        id: triangle
        width: root.triangleSize * Math.SQRT2
        height: width
        rotation: 45
        color: background.color
        border.color: background.border.color
        x: root.__align === Qt.AlignLeft ? root.width - width / 2
         : root.__align === Qt.AlignRight ? -width / 2 : root.width / 2 - width / 2 - root.__xOffset
        y: root.__align === Qt.AlignTop ? root.height - height / 2
         : root.__align === Qt.AlignBottom ? -height / 2 : root.height / 2 - height / 2 - root.__yOffset
    }
    Rectangle {
        id: background
        anchors.fill: parent
        radius: 2
        color: Gui.Theme.palette.popupBackgroundColor
        border.width: Gui.Theme.palette.darkTheme ? 0 : 1
        border.color: Gui.Theme.palette.delimiterColor
    }
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.contentItem
    }
}
