// An image masked to a circle; a round placeholder covers it until it is ready.
// The picture is decoded at `decodedSize` (logical pixels, times the screen's
// pixel ratio), or at its natural size while that is empty. Never at the
// item's own size: an image's implicit size follows what it decoded, so while
// no layout has sized the item yet, a decode size bound to its size would
// change itself again and again (an endless reload that overflows the stack).
import QtQuick 2.15
import QtQuick.Window 2.15
import QtGraphicalEffects 1.15
import orvane.gui 1.0

Image {
    id: root

    property bool animationEnabled: true
    property size decodedSize: Qt.size(0, 0)

    sourceSize: decodedSize.width > 0 && decodedSize.height > 0
                ? Qt.size(decodedSize.width * Screen.devicePixelRatio, decodedSize.height * Screen.devicePixelRatio)
                : Qt.size(-1, -1)
    fillMode: Image.PreserveAspectFit
    asynchronous: true
    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle { width: root.width; height: root.height; radius: width / 2 }
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.palette.placeholderColor
        visible: root.animationEnabled && opacity > 0
        opacity: root.status === Image.Ready ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
