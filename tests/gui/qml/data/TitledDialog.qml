import QtQuick 2.15

Rectangle {
    required property string title
    signal closeRequested()
    implicitWidth: 120 + title.length
    implicitHeight: 90
}
