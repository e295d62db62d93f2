// Story player: each slide shows for its duration, with one progress bar per
// slide; holding pauses, the halves and arrows walk the slides.
import QtQuick 2.15
import orvane.feedback 1.0 as Feedback
import orvane.gui 1.0 as Gui

Item {
    id: root

    required property var slidesModel
    property bool isPreviousStoryAvailable: false
    property bool isNextStoryAvailable: false
    property int currentIndex: 0
    property real timerValue: 0
    readonly property bool paused: holdTimer.held
    readonly property var currentSlide: slidesModel && currentIndex < slidesModel.length ? slidesModel[currentIndex] : null

    signal prevStoriesRequested()
    signal nextStoriesRequested()

    function next() {
        if (!slidesModel || currentIndex + 1 >= slidesModel.length) {
            nextStoriesRequested()
            return
        }
        currentIndex += 1
        timerValue = 0
    }
    function previous() {
        if (currentIndex <= 0) {
            prevStoriesRequested()
            return
        }
        currentIndex -= 1
        timerValue = 0
    }

    onSlidesModelChanged: { currentIndex = 0; timerValue = 0 }
    implicitWidth: 285
    implicitHeight: 507
    focus: true
    Keys.onRightPressed: next()
    Keys.onLeftPressed: previous()

    Timer {
        interval: 10
        repeat: true
        running: root.visible && !!root.currentSlide && !holdTimer.held
        onTriggered: {
            root.timerValue += interval
            if (root.timerValue >= root.currentSlide.durationMs)
                root.next()
        }
    }
    Timer {
        id: holdTimer
        property bool held: false
        interval: 200
        onTriggered: held = true
    }

    Rectangle {
        id: picture
        anchors.centerIn: parent
        width: Math.min(285, parent.width)
        height: Math.min(507, parent.height)
        radius: 4
        clip: true
        color: Gui.Theme.palette.darkGrayBaseColor
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: root.currentSlide && root.currentSlide.background ? root.currentSlide.background : ""
        }
        MouseArea {
            anchors.fill: parent
            onPressed: { holdTimer.held = false; holdTimer.restart() }
            onReleased: {
                var wasHeld = holdTimer.held
                holdTimer.stop()
                holdTimer.held = false
                if (!wasHeld) {
                    if (mouse.x >= width / 2)
                        root.next()
                    else
                        root.previous()
                }
            }
        }
        Row {
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            spacing: 4
            Repeater {
                model: root.slidesModel ? root.slidesModel.length : 0
                Rectangle {
                    width: (parent.width - (root.slidesModel.length - 1) * 4) / root.slidesModel.length
                    height: 2
                    color: Qt.rgba(1, 1, 1, 0.4)
                    Rectangle {
                        height: parent.height
                        color: "white"
                        width: index < root.currentIndex ? parent.width
                             : index > root.currentIndex || !root.currentSlide ? 0
                             : parent.width * Math.min(1, root.timerValue / root.currentSlide.durationMs)
                    }
                }
            }
        }
        Repeater {
            model: root.currentSlide && root.currentSlide.items ? root.currentSlide.items : []
            delegate: RoundedButton {
                readonly property var contentItemData: modelData
                visible: modelData.type === Feedback.NewsContentAbstractItem.Button
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
                width: 150
                height: 56
                text: modelData.text !== undefined ? modelData.text : ""
                iconSource: "qrc:/image/arrow-right.png"
                iconAlignment: Qt.AlignRight
                enabled: !!modelData.url
                onClicked: modelData.trigger()
            }
        }
    }
    IconButton {
        anchors { right: picture.left; rightMargin: 8; verticalCenter: picture.verticalCenter }
        iconSource: "qrc:/image/normal-left-arrow.png"
        visible: root.currentIndex > 0 || root.isPreviousStoryAvailable
        onClicked: root.previous()
    }
    IconButton {
        anchors { left: picture.right; leftMargin: 8; verticalCenter: picture.verticalCenter }
        iconSource: "qrc:/image/normal-right-arrow.png"
        visible: !!root.slidesModel && (root.currentIndex + 1 < root.slidesModel.length || root.isNextStoryAvailable)
        onClicked: root.next()
    }
}
