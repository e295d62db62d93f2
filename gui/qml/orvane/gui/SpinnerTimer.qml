// One shared angle for every spinner, so they all turn in step.
pragma Singleton
import QtQuick 2.15

Timer {
    property real rotation: 0

    interval: 50
    repeat: true
    running: true
    onTriggered: rotation += 18
}
