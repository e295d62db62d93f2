import QtQuick 2.15
import orvane.gui 1.0 as Gui

Gui.DatePicker {
    contentMargins: 16
    delegateTextPizelSize: Gui.Theme.textMetrics.h2PixelSize
    titleTextPixelSize: Gui.Theme.textMetrics.h1PixelSize
    titleRowHeight: 20
    titleRowVerticalMargins: 16
    titleRowHorizontalMargins: 16
    titleLabelVerticalMargins: 0
    titleLabelHorizontalMargins: 0
    arrowSource: "qrc:/image/normal-right-arrow.png"
    arrowWidth: 20
    arrowNormalColor: Gui.Theme.palette.textColor
    arrowPreviousTooltip: qsTr("Previous")
    arrowNextTooltip: qsTr("Next")
    dayOfWeekMargins: 12
    dayOfWeekHeight: 37
    dayOfWeekTextPixelSize: Gui.Theme.textMetrics.h2PixelSize
    monthGridPaddings: 8
}
