// Horizontal list of the news centre's stories; a click shows a story's slides.
import QtQuick 2.15
import orvane.gui 1.0 as Gui

Item {
    id: root

    property var viewModel: null
    property int currentStoryIndex: -1
    readonly property alias count: list.count
    readonly property alias listView: list

    signal showSlidesRequested(var slides)
    signal outOfStories()

    function __showStory(index) {
        var item = list.itemAtIndex(index)
        if (index < 0 || index >= list.count || !item) {
            outOfStories()
            return
        }
        currentStoryIndex = index
        showSlidesRequested(item.story.slides)
    }
    function nextPage() { list.contentX = Math.min(list.contentX + 900, Math.max(0, list.contentWidth - list.width)) }
    function prevPage() { list.contentX = Math.max(0, list.contentX - 900) }
    function showNextStories() { __showStory(currentStoryIndex + 1) }
    function showPrevStories() { __showStory(currentStoryIndex - 1) }

    implicitHeight: 160

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        model: root.viewModel && root.viewModel.news ? root.viewModel.news : null
        delegate: Item {
            readonly property var story: model.object !== undefined ? model.object : modelData
            width: 90
            height: list.height
            Gui.RoundImage {
                width: 90
                height: 90
                decodedSize: Qt.size(width, height)
                source: parent.story && parent.story.previewImage ? parent.story.previewImage : ""
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.__showStory(index)
            }
        }
    }
}
