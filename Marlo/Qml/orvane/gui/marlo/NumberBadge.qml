import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui

Badge {
    id: root
    property int number: 0
    property color textColor: Gui.Theme.palette.textColor
    implicitWidth: Math.max(label.implicitWidth + 4, 25)
    Text {
        id: label
        anchors.centerIn: parent
        text: Base.String.countToString(root.number)
        font.pixelSize: Gui.Theme.textMetrics.h5PixelSize
        color: root.textColor
    }
}
