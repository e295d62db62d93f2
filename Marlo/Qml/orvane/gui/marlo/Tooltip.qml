// The window tooltip: one per main view, published as "windowTooltip".
import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui

Gui.Tooltip {
    id: root

    readonly property bool __isMac: Base.Platform.isMac()
    property var __item: null
    property bool __handleWindowBounds: false
    property real arrowX: width / 2
    property bool above: false
    readonly property real labelWidth: label.width

    // The label's width for a text of the given advance width.
    function labelWidthFor(text) {
        var lines = text.split("\n")
        var w = 0
        for (var i = 0; i < lines.length; ++i)
            w = Math.max(w, metrics.advanceWidth(lines[i]))
        if (w < maxLineWidth)
            return lines.length > 1 ? w : Math.min(maxLineWidth, w + (__isMac ? 0 : 2))
        var ratio = Math.floor(w / maxLineWidth)
        return ratio === 1 || ratio === 2 ? w / 4 : maxLineWidth
    }

    function show(text, item, alignment, valignment, keepVisible, textAlignment) {
        if (!text || text.length === 0)
            return
        root.text = text
        label.horizontalAlignment = textAlignment === undefined ? Text.AlignLeft : textAlignment
        root.alignment = alignment === undefined ? Qt.AlignHCenter : alignment
        root.valignment = valignment === undefined ? Qt.AlignBottom : valignment
        updatePosition(item)
        hideAnimation.stop()
        showAnimation.stop()
        keepAnimation.stop()
        if (keepVisible)
            keepAnimation.restart()
        else
            showAnimation.restart()
    }

    function updateText(text) {
        root.text = text
        if (__item)
            updatePosition(__item, __handleWindowBounds)
    }

    function updatePosition(item, handleWindowBounds) {
        if (!item || !parent)
            return
        __item = item
        __handleWindowBounds = !!handleWindowBounds
        var topLeft = item.mapToItem(parent, 0, 0)
        var w = width
        var x
        if (alignment === Qt.AlignLeft)
            x = topLeft.x - 16
        else if (alignment === Qt.AlignRight)
            x = topLeft.x + item.width + 16 - w
        else
            x = topLeft.x + item.width / 2 - w / 2
        var pushed = false
        if (__handleWindowBounds) {
            var clamped = Math.max(0, Math.min(x, parent.width - w))
            pushed = clamped !== x
            x = clamped
        }
        var below = topLeft.y + item.height + 9
        var aboveY = topLeft.y - height - 9
        var wantAbove = valignment === Qt.AlignTop
        if (!wantAbove && below + height > parent.height)
            wantAbove = true
        else if (wantAbove && aboveY < 0)
            wantAbove = false
        above = wantAbove
        root.x = x
        root.y = wantAbove ? aboveY : below
        if (pushed)
            arrowX = topLeft.x + item.width / 2 - x
        else if (alignment === Qt.AlignLeft)
            arrowX = 16 + item.width / 2
        else if (alignment === Qt.AlignRight)
            arrowX = w - 16 - item.width / 2
        else
            arrowX = w / 2
    }

    onShowTooltipRequested: show(text, item, alignment, valignment, keepVisible, textAlignment)

    width: label.width + 32
    height: label.implicitHeight + 16
    z: 1000

    animationShow: SequentialAnimation {
        id: showAnimation
        PropertyAction { target: root; property: "opacity"; value: 0 }
        PauseAnimation { duration: 500 }
        NumberAnimation { target: root; property: "opacity"; to: 1; duration: 50 }
        PauseAnimation { duration: 4000 }
        NumberAnimation { target: root; property: "opacity"; to: 0; duration: 50 }
    }
    keepVisibleAnimationShow: SequentialAnimation {
        id: keepAnimation
        PropertyAction { target: root; property: "opacity"; value: 0 }
        PauseAnimation { duration: 500 }
        NumberAnimation { target: root; property: "opacity"; to: 1; duration: 50 }
    }
    animationHide: NumberAnimation { id: hideAnimation; target: root; property: "opacity"; to: 0; duration: 50 }

    FontMetrics {
        id: metrics
        font: label.font
    }

    Rectangle {
        id: arrow
        width: 12
        height: 12
        rotation: root.above ? 225 : 45
        x: root.arrowX - width / 2
        y: root.above ? parent.height - height / 2 - 1 : -height / 2 + 1
        color: background.color
    }
    Rectangle {
        id: background
        anchors.fill: parent
        radius: 2
        color: Gui.Theme.palette.popupBackgroundColor
        border.width: Gui.Theme.palette.darkTheme ? 0 : 1
        border.color: Gui.Theme.palette.delimiterColor
    }
    Label {
        id: label
        x: 16
        y: 8
        width: root.labelWidthFor(root.text)
        text: root.text
        wrapMode: Text.Wrap
        color: Gui.Theme.palette.popupTextColor
    }
}
