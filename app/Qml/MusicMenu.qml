// The music name's context menu.
import QtQuick 2.15
import orvane.gui.marlo 1.0 as Marlo

Marlo.Menu {
    id: root

    signal clearRequested()

    Marlo.MenuItem {
        text: qsTr("Clear")
        onTriggered: root.clearRequested()
    }
}
