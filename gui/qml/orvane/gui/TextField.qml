// Themed text field.
import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import orvane.gui 1.0

T.TextField {
    id: root

    property int placeholderPixelSize: Theme.textMetrics.pixelSize
    property real placeholderTextOpacity: 1
    property int contentState: TextFieldStates.DefaultState
    property bool contextMenuVisible: true
    property var menu: null
    // Every match of this expression is removed from the text.
    property var removePattern: null

    implicitWidth: 400
    implicitHeight: 40
    selectByMouse: true
    color: Theme.palette.textColor
    selectionColor: Theme.palette.highlightColor
    selectedTextColor: Theme.palette.highlightedTextColor
    font.pixelSize: Theme.textMetrics.pixelSize
    verticalAlignment: TextInput.AlignVCenter
    opacity: enabled ? 1 : Theme.palette.disabledOpacity

    onTextChanged: {
        if (removePattern) {
            var cleaned = text.replace(removePattern, "")
            if (cleaned !== text)
                text = cleaned
        }
    }

    Text {
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        text: root.placeholderText
        color: Theme.palette.textSecondaryColor
        opacity: root.placeholderTextOpacity
        font.pixelSize: root.placeholderPixelSize
        elide: Text.ElideRight
        horizontalAlignment: root.horizontalAlignment
        verticalAlignment: root.verticalAlignment
        visible: root.text.length === 0 && root.preeditText.length === 0
                 && !(root.activeFocus && root.horizontalAlignment === TextInput.AlignHCenter)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onReleased: {
            if (root.menu && root.contextMenuVisible) {
                // The selection stays while the menu is open.
                var start = root.selectionStart, end = root.selectionEnd
                root.forceActiveFocus()
                root.select(start, end)
                root.menu.popup()
            }
        }
    }

    background: Rectangle {
        color: Theme.palette.baseColor
        border.color: root.contentState === TextFieldStates.ErrorState ? Theme.palette.errorColor
                                                                       : Theme.palette.borderColor
        border.width: 1
        radius: 2
    }
}
