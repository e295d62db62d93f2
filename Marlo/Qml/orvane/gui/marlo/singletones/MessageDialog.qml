// The application's message popup. A view sets `parent` once; each use sets
// title, text, buttons (objects with text, role and an optional callback)
// and the icon, then calls openDialog().
pragma Singleton
import QtQuick 2.15
import QtQuick.Layouts 1.15
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

Gui.MessageDialog {
    id: root

    enum IconType { NoIcon = 0, AppIcon = 1, InfoIcon = 2, SuccessIcon = 3, QuestionIcon = 4, WarningIcon = 5,
                    ErrorIcon = 6 }

    property bool useCustomIcon: false
    readonly property bool __isMac: Base.Platform.isMac()

    defaultIconType: 2
    closeButtonSource: "qrc:/image/cross.png"
    closeButtonComponent: Marlo.IconButton {}
    popupBackground: Rectangle { color: Gui.Theme.palette.popupBackgroundColor; radius: 2 }

    iconSourceByType: function(type) {
        switch (type) {
        case 1: return "qrc:/image/logo.png"
        case 2: return "qrc:/image/dialog_info_icon.png"
        case 3: return "qrc:/image/dialog_success_icon.png"
        case 4: return "qrc:/image/dialog_question_icon.png"
        case 5: return "qrc:/image/dialog_warning_icon.png"
        case 6: return "qrc:/image/dialog_error_icon.png"
        }
        return ""
    }
    buttonComponentByRole: function(role) {
        switch (role) {
        case Gui.MessageDialog.AcceptButton: return primaryButton
        case Gui.MessageDialog.CriticalButton: return criticalButton
        }
        return secondaryButton
    }

    Component { id: primaryButton; Marlo.PrimaryButton {} }
    Component { id: criticalButton; Marlo.CriticalButton {} }
    Component { id: secondaryButton; Marlo.SecondaryButton { textColor: Gui.Theme.palette.textColor } }

    contentComponent: ColumnLayout {
        id: content

        property string title
        property string description
        property url iconSource
        property bool showCheckbox
        property string checkboxText
        property var buttons: null
        readonly property alias checked: checkbox.checked
        readonly property alias buttonRow: buttonRow

        function press(button) {
            var callback = button.callback
            var withCheckbox = content.showCheckbox
            var state = checkbox.checked
            root.closeDialog()
            if (typeof callback === "function") {
                if (withCheckbox)
                    callback(state)
                else
                    callback()
            }
        }

        spacing: 16

        RowLayout {
            Layout.topMargin: 24
            Layout.leftMargin: 24
            Layout.rightMargin: 56
            spacing: 16

            Rectangle {
                objectName: "iconCircle"
                Layout.alignment: Qt.AlignTop
                visible: content.iconSource.toString().length > 0
                width: 32
                height: 32
                radius: 16
                color: root.useCustomIcon ? "transparent"
                     : content.iconSource.toString() === root.iconSourceByType(6) ? Gui.Theme.palette.errorColor : Gui.Theme.palette.primaryColor
                Image {
                    anchors.centerIn: parent
                    source: content.iconSource
                }
            }

            Marlo.Label {
                Layout.fillWidth: true
                Layout.maximumWidth: 420
                text: content.title
                font.pixelSize: Gui.Theme.textMetrics.h1PixelSize
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                color: Gui.Theme.palette.textColor
            }
        }

        Marlo.Label {
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.fillWidth: true
            Layout.maximumWidth: 470
            visible: text.length > 0
            text: content.description
            wrapMode: Text.Wrap
            color: Gui.Theme.palette.popupTextColor
            textFormat: Text.StyledText
            linkColor: Gui.Theme.palette.linkColor
            onLinkActivated: Marlo.Links.open(link)
        }

        RowLayout {
            Layout.leftMargin: 24
            visible: content.showCheckbox
            spacing: 8
            Marlo.Checkbox { id: checkbox; objectName: "checkbox" }
            Marlo.Label {
                text: content.checkboxText
                color: Gui.Theme.palette.textColor
                MouseArea { anchors.fill: parent; onClicked: checkbox.checked = !checkbox.checked }
            }
        }

        Row {
            id: buttonRow
            Layout.alignment: Qt.AlignRight
            Layout.margins: 24
            Layout.topMargin: 8
            spacing: 8
            layoutDirection: root.__isMac ? Qt.RightToLeft : Qt.LeftToRight

            Repeater {
                // The list itself, not its length: a later use with as many
                // buttons must not keep the earlier use's texts and kinds.
                model: content.buttons || []
                delegate: Loader {
                    readonly property var button: content.buttons[index]
                    sourceComponent: root.buttonComponentByRole(button.role)
                    onLoaded: {
                        item.text = button.text
                        item.activeFocusOnTab = true
                        item.width = Qt.binding(function() {
                            var least = content.buttons.length >= 3 ? 147 : 213
                            return Math.max(least, item.implicitWidth)
                        })
                        item.clicked.connect(function() { content.press(button) })
                        if (button.role === Gui.MessageDialog.AcceptButton)
                            item.forceActiveFocus()
                    }
                }
            }
        }
    }
}
