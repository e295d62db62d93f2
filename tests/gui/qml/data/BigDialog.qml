import QtQuick 2.15

Rectangle {
    property real maxHeight: 200
    signal closeRequested()
    implicitWidth: 300
    implicitHeight: 200
    color: "white"
}
