// In-window modal dialog host: a fade over the window and one loaded dialog
// centred in it. Showing another dialog while one is open animates the size.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.gui 1.0

Item {
    id: root

    readonly property bool active: popup.opened
    readonly property alias item: loader.item
    readonly property alias sourceComponent: loader.sourceComponent
    property bool __animateSize: false

    signal aboutToShow()
    signal aboutToHide()

    // dialog: a Component, or the URL of the dialog's file, which is then
    // loaded only now and made with properties (values or Qt.binding()s).
    function showDialog(dialog, properties) {
        loader.active = false
        if (!popup.opened && !popup.visible)
            popup.open()
        else
            __animateSize = true
        if (dialog && typeof dialog.createObject === "function")
            loader.sourceComponent = dialog
        else
            loader.setSource(dialog, properties || {})
        loader.active = true
        __animateSize = false
    }

    function closeDialog() {
        popup.close()
    }

    anchors.fill: parent
    z: 1000

    Rectangle {
        id: fade
        anchors.fill: parent
        color: Theme.palette.fadeLightColor
        opacity: 0
        visible: false

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }
    }

    QQC2.Popup {
        id: popup

        // Size animations run only while one dialog replaces another (a
        // started animation runs on after they are disabled again).
        Behavior on width { enabled: root.__animateSize; NumberAnimation { duration: 150 } }
        Behavior on height { enabled: root.__animateSize; NumberAnimation { duration: 150 } }

        parent: root
        anchors.centerIn: parent
        modal: true
        dim: false
        padding: 0
        background: null
        closePolicy: QQC2.Popup.CloseOnEscape

        enter: Transition {
            ParallelAnimation {
                NumberAnimation { target: fade; property: "opacity"; to: 0.6; duration: 200 }
                NumberAnimation { property: "y"; from: popup.y - 20; duration: 200; easing.type: Easing.OutCubic }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
            }
        }
        exit: Transition {
            ParallelAnimation {
                NumberAnimation { target: fade; property: "opacity"; to: 0; duration: 200 }
                NumberAnimation { property: "y"; to: popup.y - 20; duration: 200; easing.type: Easing.InCubic }
                NumberAnimation { property: "opacity"; to: 0; duration: 250; easing.type: Easing.InCubic }
            }
        }

        onAboutToShow: { fade.visible = true; root.aboutToShow() }
        onAboutToHide: root.aboutToHide()
        onClosed: {
            fade.visible = false
            loader.sourceComponent = undefined
            loader.source = ""
        }

        contentItem: Loader {
            id: loader
            focus: true
            // The size follows the loaded dialog and stays while none is
            // loaded, so the next one animates from it.
            onLoaded: {
                popup.__fitToItem()
                item.forceActiveFocus()
            }
        }

        function __fitToItem() {
            var item = loader.item
            if (!item)
                return
            width = item.implicitWidth
            height = item.maxHeight !== undefined ? item.maxHeight : item.implicitHeight
        }

        Connections {
            target: loader.item
            ignoreUnknownSignals: true
            function onCloseRequested() { popup.close() }
            function onImplicitWidthChanged() { popup.__fitToItem() }
            function onImplicitHeightChanged() { popup.__fitToItem() }
            function onMaxHeightChanged() { popup.__fitToItem() }
        }
    }
}
