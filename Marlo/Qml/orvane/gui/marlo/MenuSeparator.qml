import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui

T.MenuSeparator {
    implicitWidth: parent ? parent.width : 200
    implicitHeight: 9
    contentItem: Rectangle {
        implicitHeight: 1
        color: Gui.Theme.palette.delimiterColor
    }
    topPadding: 4
    bottomPadding: 4
}
