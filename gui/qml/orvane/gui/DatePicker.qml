// Scrolling month calendar between minimumDate and maximumDate. Consecutive
// months overlap by two rows; the month under the view's middle is current.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import Qt.labs.calendar 1.0
import orvane.base 1.0 as Base
import orvane.gui 1.0

Rectangle {
    id: root

    property date minimumDate: new Date(2000, 0, 1)
    property date maximumDate: new Date(2050, 11, 31, 23, 59, 59)
    property date selectedDate: new Date()
    property var daysOrderLocale: Qt.locale()
    property real timeZoneOffset: 0
    property real dayDelegateWidth: 37
    property real dayDelegateHeight: 37

    property real contentMargins
    property int delegateTextPizelSize
    property int titleTextPixelSize
    property int titleFontWeight: Font.Normal
    property real titleRowHeight
    property real titleRowVerticalMargins
    property real titleRowHorizontalMargins
    property real titleLabelVerticalMargins
    property real titleLabelHorizontalMargins
    property url arrowSource
    property real arrowWidth
    property color arrowNormalColor
    property string arrowPreviousTooltip
    property string arrowNextTooltip
    property real dayOfWeekMargins
    property real dayOfWeekHeight
    property int dayOfWeekCapitalization: Font.MixedCase
    property int dayOfWeekTextPixelSize
    property real monthGridPaddings

    readonly property QQC2.Action previousAction: QQC2.Action {
        shortcut: StandardKey.MoveToPreviousPage
        enabled: root.currentMonthIndex > 0
        onTriggered: root.__scrollToMonth(root.currentMonthIndex - 1, -1)
    }
    readonly property QQC2.Action nextAction: QQC2.Action {
        shortcut: StandardKey.MoveToNextPage
        enabled: root.currentMonthIndex >= 0 && root.currentMonthIndex < calendarModel.count - 1
        onTriggered: root.__scrollToMonth(root.currentMonthIndex + 1, 1)
    }
    // Index of the current month in the month list (-1 before positioning).
    readonly property alias currentMonthIndex: monthList.currentMonthIndex
    readonly property string currentTitle: currentMonthIndex < 0 ? ""
        : __monthTitle(calendarModel.monthAt(currentMonthIndex), calendarModel.yearAt(currentMonthIndex))

    signal dateClicked()

    function __dayKey(date) {
        return date.getFullYear() * 10000 + date.getMonth() * 100 + date.getDate()
    }
    function __inRange(date) {
        var key = __dayKey(date)
        return key >= __dayKey(minimumDate) && key <= __dayKey(maximumDate)
    }
    function __monthTitle(month, year) {
        return Base.Transform.standaloneMonthName(month + 1) + " " + year
    }
    function __firstDayOffset(month, year) {
        var first = (daysOrderLocale.firstDayOfWeek) % 7
        return (new Date(year, month, 1).getDay() - first + 7) % 7
    }
    function __weeksOf(month, year) {
        var days = new Date(year, month + 1, 0).getDate()
        return Math.ceil((__firstDayOffset(month, year) + days) / 7)
    }
    function __pushedDown(index) {
        if (index <= 0)
            return false
        var month = calendarModel.monthAt(index), year = calendarModel.yearAt(index)
        var prevMonth = calendarModel.monthAt(index - 1), prevYear = calendarModel.yearAt(index - 1)
        var prevFull = __weeksOf(prevMonth, prevYear) === 6 || __firstDayOffset(prevMonth, prevYear) === 0
        var thisShifted = __firstDayOffset(month, year) !== 0 || __weeksOf(month, year) === 6
        return prevFull && thisShifted
    }

    // Positions the list on the date's month; false when the date is invalid
    // or its day lies outside [minimumDate, maximumDate].
    function goToDate(date) {
        if (!(date instanceof Date) || isNaN(date.getTime()) || !__inRange(date))
            return false
        var index = calendarModel.indexOf(date)
        if (index < 0)
            return false
        monthList.positionViewAtIndex(index, ListView.Beginning)
        monthList.currentMonthIndex = index
        return true
    }

    function __goToSelected() {
        if (goToDate(selectedDate))
            return
        var today = new Date()
        if (goToDate(today < maximumDate ? today : maximumDate))
            return
        monthList.positionViewAtEnd()
        monthList.currentMonthIndex = calendarModel.count - 1
    }

    function __scrollToMonth(index, direction) {
        var item = monthList.itemAtIndex(index)
        var target = item ? item.y : monthList.contentY + direction * monthList.height
        var top = monthList.originY
        var bottom = monthList.originY + monthList.contentHeight - monthList.height
        scrollAnimation.to = Math.max(top, Math.min(bottom, target))
        scrollAnimation.restart()
    }

    implicitWidth: monthList.width + 2 * contentMargins
    implicitHeight: column.implicitHeight + 2 * contentMargins
    color: Theme.palette.baseColor

    onSelectedDateChanged: __goToSelected()
    onMinimumDateChanged: __goToSelected()
    onMaximumDateChanged: __goToSelected()
    Component.onCompleted: __goToSelected()

    CalendarModel {
        id: calendarModel
        from: root.minimumDate
        to: root.maximumDate
    }

    Column {
        id: column
        x: root.contentMargins
        y: root.contentMargins

        Item {
            width: monthList.width
            height: root.titleRowHeight > 0 ? root.titleRowHeight : titleLabel.implicitHeight + 8

            Label {
                id: titleLabel
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                anchors.leftMargin: root.titleLabelHorizontalMargins
                text: root.currentTitle
                font.pixelSize: root.titleTextPixelSize > 0 ? root.titleTextPixelSize : Theme.textMetrics.h5PixelSize
                font.weight: root.titleFontWeight
            }

            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                anchors.rightMargin: root.titleRowHorizontalMargins
                spacing: 8

                IconButton {
                    width: root.arrowWidth > 0 ? root.arrowWidth : implicitWidth
                    rotation: 270
                    iconSource: root.arrowSource
                    normalColor: root.arrowNormalColor
                    enabled: root.previousAction.enabled
                    onClicked: root.previousAction.trigger()
                }
                IconButton {
                    width: root.arrowWidth > 0 ? root.arrowWidth : implicitWidth
                    rotation: 90
                    iconSource: root.arrowSource
                    normalColor: root.arrowNormalColor
                    enabled: root.nextAction.enabled
                    onClicked: root.nextAction.trigger()
                }
            }
        }

        DayOfWeekRow {
            x: root.monthGridPaddings
            width: 7 * root.dayDelegateWidth
            height: root.dayOfWeekHeight > 0 ? root.dayOfWeekHeight : implicitHeight
            locale: root.daysOrderLocale
            delegate: Text {
                text: model.shortName
                font.capitalization: root.dayOfWeekCapitalization
                font.pixelSize: root.dayOfWeekTextPixelSize > 0 ? root.dayOfWeekTextPixelSize : Theme.textMetrics.pixelSize
                color: Theme.palette.alternateTextColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        ListView {
            id: monthList

            property int currentMonthIndex: -1

            width: 7 * root.dayDelegateWidth + 2 * root.monthGridPaddings
            height: 6 * root.dayDelegateHeight + 2 * root.monthGridPaddings
            clip: true
            model: calendarModel
            spacing: -2 * (root.dayDelegateHeight + root.monthGridPaddings)
            flickDeceleration: 2.3 * 1500
            boundsBehavior: Flickable.StopAtBounds
            onContentYChanged: Qt.callLater(updateCurrentMonth)

            function updateCurrentMonth() {
                var index = indexAt(width - 1, contentY + 3 * root.dayDelegateHeight)
                if (index >= 0)
                    currentMonthIndex = index
            }

            NumberAnimation {
                id: scrollAnimation
                target: monthList
                property: "contentY"
                duration: 150
            }

            delegate: Item {
                id: monthDelegate

                readonly property bool isCurrentMonth: index === monthList.currentMonthIndex

                width: monthList.width
                height: grid.height + grid.y

                MonthGrid {
                    id: grid
                    y: root.__pushedDown(index) ? root.dayDelegateHeight : 0
                    width: parent.width
                    height: 6 * root.dayDelegateHeight + 2 * root.monthGridPaddings
                    padding: root.monthGridPaddings
                    spacing: 0
                    month: model.month
                    year: model.year
                    locale: root.daysOrderLocale
                    title: root.__monthTitle(model.month, model.year)

                    delegate: Rectangle {
                        id: cell

                        readonly property date cellDate: new Date(model.date.getTime() - root.timeZoneOffset)
                        readonly property bool ofThisMonth: model.month === grid.month
                        readonly property bool inRange: root.__inRange(cellDate)
                        readonly property bool reacts: ofThisMonth && inRange && monthDelegate.isCurrentMonth
                        readonly property bool isSelected: ofThisMonth && inRange
                            && root.__dayKey(cellDate) === root.__dayKey(root.selectedDate)

                        width: root.dayDelegateWidth
                        height: root.dayDelegateHeight
                        // Hidden by opacity: the grid's layout would close
                        // the gap of an invisible cell and shift the days.
                        enabled: ofThisMonth
                        radius: width / 2
                        color: isSelected ? Theme.palette.primaryColor
                             : cellArea.pressed && reacts ? Theme.palette.listPressedColor
                             : cellArea.containsMouse && reacts ? Theme.palette.listHoveredColor : "transparent"
                        opacity: !ofThisMonth ? 0
                               : isSelected || (monthDelegate.isCurrentMonth && inRange) ? 1 : Theme.palette.disabledOpacity

                        Text {
                            anchors.centerIn: parent
                            text: model.day
                            font.pixelSize: root.delegateTextPizelSize > 0 ? root.delegateTextPizelSize : Theme.textMetrics.pixelSize
                            color: cell.isSelected ? Theme.palette.textSelectionColor : Theme.palette.textColor
                        }

                        MouseArea {
                            id: cellArea
                            anchors.fill: parent
                            enabled: cell.reacts
                            hoverEnabled: true
                            cursorShape: cell.reacts ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: {
                                root.selectedDate = cell.cellDate
                                root.dateClicked()
                            }
                        }
                    }
                }
            }
        }
    }
}
