// A spinning image: visible while running (or while it fades out).
import QtQuick 2.15

ColoredImage {
    id: root

    property bool running: true
    property alias period: spin.duration

    asynchronous: true
    opacity: running ? 1 : 0

    Behavior on opacity { NumberAnimation { duration: 100 } }

    RotationAnimator on rotation {
        id: spin
        from: 0
        to: 360
        duration: 800
        loops: Animation.Infinite
        running: root.visible && (root.running || root.opacity > 0)
    }
}
