// The storyboard's context menu over a slide or over empty space: rotate,
// add, insert and remove, each entry shown while its action is enabled.
import QtQuick 2.15
import orvane.gui.marlo 1.0 as Marlo

Marlo.Menu {
    id: root

    // The storyboard screen whose actions the entries trigger.
    property Item storyboard: null
    // Opened over a slide rather than over empty space.
    property bool overSlide: false

    Marlo.MenuItem {
        text: root.storyboard.rotateSlideCwAction.text
        hidden: !root.storyboard.rotateSlideCwAction.enabled
        onTriggered: root.storyboard.rotateSlideCwAction.trigger()
    }
    Marlo.MenuItem {
        text: root.storyboard.rotateSlideAcwAction.text
        hidden: !root.storyboard.rotateSlideAcwAction.enabled
        onTriggered: root.storyboard.rotateSlideAcwAction.trigger()
    }
    Marlo.MenuSeparator {
        visible: root.overSlide && root.storyboard.rotateSlideAcwAction.enabled && root.storyboard.addSlidesAction.enabled
    }
    Marlo.MenuItem {
        text: qsTr("Add Photos to the End") + "..."
        hidden: !root.storyboard.addSlidesAction.enabled
        onTriggered: Qt.callLater(root.storyboard.addSlidesAction.trigger)
    }
    Marlo.MenuItem {
        text: qsTr("Insert Photos Here") + "..."
        hidden: !root.storyboard.insertSlidesAction.enabled
        onTriggered: Qt.callLater(root.storyboard.insertSlidesAction.trigger)
    }
    Marlo.MenuSeparator {
        visible: root.storyboard.insertSlidesAction.enabled
                 && (root.storyboard.removeSlideAction.enabled || root.storyboard.clearSlidesAction.enabled)
    }
    Marlo.MenuItem {
        text: root.storyboard.removeSlideAction.text
        hidden: !(root.overSlide && root.storyboard.removeSlideAction.enabled)
        onTriggered: root.storyboard.removeSlideAction.trigger()
    }
    Marlo.MenuItem {
        text: qsTr("Remove All")
        hidden: !root.storyboard.clearSlidesAction.enabled
        onTriggered: root.storyboard.clearSlidesAction.trigger()
    }
}
