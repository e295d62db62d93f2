// Popup menu, 200 to 400 wide after its widest visible item.
import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

T.Menu {
    id: root

    property bool hidden: false
    property string subMenuSelectedValue

    margins: 4
    overlap: -4
    padding: 4
    implicitWidth: {
        var widest = 0
        for (var i = 0; i < count; ++i) {
            var item = itemAt(i)
            if (item && item.visible)
                widest = Math.max(widest, item.implicitWidth)
        }
        return Math.max(200, Math.min(400, widest + leftPadding + rightPadding))
    }
    // The margins keep it inside the window; the list scrolls beyond that.
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    delegate: Marlo.MenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: root.contentModel
        interactive: contentHeight > height
        clip: true
        currentIndex: root.currentIndex
    }

    background: Rectangle {
        radius: 2
        color: Gui.Theme.palette.popupBackgroundColor
        border.width: 1
        border.color: Gui.Theme.palette.delimiterColor
    }
}
