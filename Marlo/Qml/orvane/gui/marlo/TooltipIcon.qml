import QtQuick 2.15
import orvane.gui 1.0 as Gui

IconButton {
    id: root
    iconSource: "qrc:/image/info.png"
    backgroundHoveredColor: Gui.Theme.palette.listHoveredColor
    property string tooltipTextShown
    onContainsMouseChanged: {
        if (typeof windowTooltip === "undefined" || !windowTooltip || tooltipTextShown.length === 0)
            return
        if (containsMouse)
            windowTooltip.show(tooltipTextShown, root, Qt.AlignHCenter, Qt.AlignBottom, true)
        else
            windowTooltip.hideTooltip()
    }
}
