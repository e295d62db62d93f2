// An image masked to a circle; a round placeholder covers it until it is ready.
import QtQuick 2.15
import QtQuick.Window 2.15
import QtGraphicalEffects 1.15
import orvane.gui 1.0

Image {
    id: root

    property bool animationEnabled: true

    sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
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
