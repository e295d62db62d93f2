// Lightweight popup. Close-on-focus-loss: visible exactly while it has the
// active focus. Button-only: shown and hidden by open() and close().
import QtQuick 2.15

FocusScope {
    id: root

    enum ClosePolicies { CloseOnFocusLoose, CloseOnlyOnButton }

    property int closePolicy: Popup.ClosePolicies.CloseOnFocusLoose
    property Flickable flickable: null
    property Animation openAnimation: null
    property real margin: 5

    property Item __alignItem: null
    property int __align: Qt.AlignHCenter
    property real __xOffset: 0
    property real __yOffset: 0

    signal updatePositionRequested()

    function openWithoutAnimation() {
        visible = true
        if (closePolicy === Popup.ClosePolicies.CloseOnFocusLoose)
            forceActiveFocus()
    }

    function open() {
        openWithoutAnimation()
        if (openAnimation)
            openAnimation.restart()
    }

    function close() {
        if (openAnimation)
            openAnimation.stop()
        focus = false
        visible = false
    }

    visible: false
    onActiveFocusChanged: {
        if (!activeFocus && closePolicy === Popup.ClosePolicies.CloseOnFocusLoose)
            visible = false
    }

    Connections {
        target: root.__alignItem
        ignoreUnknownSignals: true
        function onVisibleChanged() { if (!root.__alignItem.visible) root.close() }
    }
    Connections {
        target: root.parent
        ignoreUnknownSignals: true
        function onWidthChanged() { root.updatePositionRequested() }
        function onHeightChanged() { root.updatePositionRequested() }
    }
    Connections {
        target: root.flickable
        ignoreUnknownSignals: true
        function onWidthChanged() { root.updatePositionRequested() }
        function onHeightChanged() { root.updatePositionRequested() }
        function onContentWidthChanged() { root.updatePositionRequested() }
        function onContentHeightChanged() { root.updatePositionRequested() }
        function onContentXChanged() { root.close() }
        function onContentYChanged() { root.close() }
    }
}
