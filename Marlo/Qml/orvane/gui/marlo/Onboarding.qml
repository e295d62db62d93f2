// The introduction: a title over a stack of steps; each change fades the
// title and then the steps in from below.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import orvane.gui 1.0 as Gui

Item {
    id: root

    property var stepTexts: []
    property alias steps: stack.data
    readonly property alias stack: stack
    property int index: 0
    readonly property int count: stack.count

    function nextStep() { if (index + 1 < count) { index += 1; appear.restart() } }
    function previousStep() { if (index > 0) { index -= 1; appear.restart() } }

    // "%1" splits a step's text into a secondary-coloured line and an h0 line.
    function __title(i) {
        var entry = stepTexts && i < stepTexts.length ? stepTexts[i] : null
        if (!entry)
            return ""
        var parts = ("" + entry.stepText).split("%1").filter(function(part) { return part.length > 0 })
        var escape = function(text) { return text.replace(/&/g, "&amp;").replace(/</g, "&lt;") }
        var secondary = parts.length > 1 ? parts[0] : ""
        var main = parts.length > 1 ? parts.slice(1).join(" ") : (parts[0] || "")
        return "<span style=\"color:" + Gui.Theme.palette.textSecondaryColor + "\">" + escape(secondary)
               + "</span><br/><span style=\"font-size:" + Gui.Theme.textMetrics.h0PixelSize + "px\">"
               + escape(main) + "</span>"
    }

    implicitWidth: 700
    implicitHeight: 600

    Label {
        id: title
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
        textFormat: Text.RichText
        horizontalAlignment: Text.AlignHCenter
        text: root.__title(root.index)
    }
    StackLayout {
        id: stack
        anchors { top: title.bottom; topMargin: 24; left: parent.left; right: parent.right; bottom: parent.bottom }
        currentIndex: root.index
    }
    SequentialAnimation {
        id: appear
        NumberAnimation { target: title; property: "opacity"; from: 0; to: 1; duration: 700; easing.type: Easing.InOutQuad }
        ParallelAnimation {
            NumberAnimation { target: stack; property: "opacity"; from: 0; to: 1; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { target: stack; property: "anchors.topMargin"; from: 44; to: 24; duration: 700
                              easing.type: Easing.InOutQuad }
        }
    }
}
