// An image, optionally painted in one colour: a transparent `color` shows the
// image itself; any other colour paints its shape, the colour's alpha as
// opacity.
import QtQuick 2.15
import QtGraphicalEffects 1.15

Item {
    id: root

    property color color: "#00000000"
    property alias source: image.source
    property alias sourceSize: image.sourceSize
    property alias fillMode: image.fillMode
    property alias smooth: image.smooth
    property alias asynchronous: image.asynchronous
    property alias cache: image.cache
    property alias status: image.status
    readonly property bool __tinted: root.color.a > 0

    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight

    Image {
        id: image
        anchors.fill: parent
        smooth: true
        asynchronous: true
        visible: !root.__tinted
    }

    ColorOverlay {
        anchors.fill: parent
        source: image
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 1)
        opacity: root.color.a
        visible: root.__tinted && image.status === Image.Ready
    }
}
