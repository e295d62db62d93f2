// Plain wheel scrolling of a flickable: content y minus the wheel's angle
// delta, clamped to the ends.
import QtQuick 2.15

WheelHandler {
    id: root

    property Flickable flickable
    property real velocity: 0

    enabled: flickable !== null && flickable.interactive
    acceptedButtons: Qt.NoButton
    onWheel: {
        var f = flickable
        var delta = event.angleDelta.y
        velocity = delta
        var top = f.originY - f.topMargin
        var bottom = f.originY + f.contentHeight + f.bottomMargin - f.height
        if ((delta > 0 && f.contentY <= top) || (delta < 0 && f.contentY >= bottom))
            return
        var target = f.contentY - delta
        if (target <= top)
            f.positionViewAtBeginning ? f.positionViewAtBeginning() : (f.contentY = top)
        else if (target >= bottom)
            f.positionViewAtEnd ? f.positionViewAtEnd() : (f.contentY = bottom)
        else
            f.contentY = target
    }
}
