// In-window message popup template. Every opening passes the eight
// properties on and returns them to their defaults.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.gui 1.0

Item {
    id: root

    enum ButtonType { AcceptButton = 0, RejectButton = 1, CriticalButton = 2 }

    property string defaultTitle: ""
    property string defaultText: ""
    property url defaultIconSource: ""
    property bool defaultShowCheckbox: false
    property string defaultCheckboxText: qsTr("Do not ask again")
    property var defaultButtons: null
    property int defaultIconType: -1
    property bool defaultClosable: true

    property string title: defaultTitle
    property string text: defaultText
    property url iconSource: defaultIconSource
    property bool showCheckbox: defaultShowCheckbox
    property string checkboxText: defaultCheckboxText
    property var buttons: defaultButtons
    property int iconType: defaultIconType
    property bool closable: defaultClosable

    readonly property bool opened: popup.opened
    // Null until the first opening makes the popup's content.
    readonly property alias content: contentLoader.item

    property int popupMinWidth: 490
    property int popupMinHeight: 168
    property int buttonMinWidth: 220
    property int iconWidth: 32
    property int iconHeight: 32
    property Component popupBackground: Rectangle { color: Theme.palette.mutedBaseColor; radius: 4 }
    property Component closeButtonComponent: IconButton {}

    required property Component contentComponent
    required property url closeButtonSource
    required property var iconSourceByType
    required property var buttonComponentByRole
    property bool __made: false

    function reset() {
        title = Qt.binding(function() { return defaultTitle })
        text = Qt.binding(function() { return defaultText })
        iconSource = Qt.binding(function() { return defaultIconSource })
        showCheckbox = Qt.binding(function() { return defaultShowCheckbox })
        checkboxText = Qt.binding(function() { return defaultCheckboxText })
        buttons = Qt.binding(function() { return defaultButtons })
        iconType = Qt.binding(function() { return defaultIconType })
        closable = Qt.binding(function() { return defaultClosable })
    }

    function openDialog() {
        popup.closePolicy = closable ? (QQC2.Popup.CloseOnEscape | QQC2.Popup.CloseOnPressOutside)
                                     : QQC2.Popup.NoAutoClose
        __made = true
        var item = contentLoader.item
        if (item) {
            item.title = title
            item.description = text
            item.iconSource = iconSource.toString().length > 0 ? iconSource : iconSourceByType(iconType)
            item.showCheckbox = showCheckbox
            item.checkboxText = checkboxText
            item.buttons = buttons
        }
        closeButtonLoader.visible = closable
        reset()
        popup.open()
    }

    function closeDialog() {
        popup.close()
    }

    anchors.centerIn: parent
    width: popup.width
    height: popup.height

    QQC2.Popup {
        id: popup
        modal: true
        dim: false
        padding: 0
        width: Math.max(root.popupMinWidth, contentLoader.implicitWidth)
        height: Math.max(root.popupMinHeight, contentLoader.implicitHeight)
        background: Loader { active: root.__made; sourceComponent: root.popupBackground }

        contentItem: Item {
            Loader {
                id: contentLoader
                active: root.__made
                anchors.fill: parent
                sourceComponent: root.contentComponent
            }

            Loader {
                id: closeButtonLoader
                active: root.__made
                anchors { top: parent.top; right: parent.right; margins: 20 }
                sourceComponent: root.closeButtonComponent
                onLoaded: {
                    item.iconSource = Qt.binding(function() { return root.closeButtonSource })
                    item.clicked.connect(popup.close)
                }
            }
        }
    }
}
