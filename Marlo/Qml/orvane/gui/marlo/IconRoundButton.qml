import QtQuick 2.15

ShadowButton {
    implicitWidth: 56
    implicitHeight: 56
    radius: 28
    leftPadding: 0
    rightPadding: 0
    shadowOffset: pressed ? 0.3 : hovered ? 4 : 2
    shadowRadius: pressed ? 0.9 : hovered ? 8 : 4
    iconOpacity: pressed ? 0.6 : 1
}
