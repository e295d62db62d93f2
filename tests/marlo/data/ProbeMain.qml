// The kit's main view with a sample screen, staged for screenshots.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.gui.marlo.singletones 1.0 as Marlo
import orvane.view.marlo 1.0 as View

View.Main {
    id: main

    width: 950
    height: 640

    readonly property var icons: [Marlo.MessageDialog.NoIcon, Marlo.MessageDialog.AppIcon, Marlo.MessageDialog.InfoIcon,
                                  Marlo.MessageDialog.SuccessIcon, Marlo.MessageDialog.QuestionIcon,
                                  Marlo.MessageDialog.WarningIcon, Marlo.MessageDialog.ErrorIcon]

    QtObject {
        id: fakeForm
        property QtObject proxyTypeList: QtObject { property var list: ["https", "SOCKS5", "http"]; property int index: 0 }
        property string host
        property string port
        property string login
        property string password
    }
    QtObject {
        id: fakeNews
        property var news: [{ previewImage: "qrc:/image/notifications-placeholder.png", slides: [] },
                            { previewImage: "qrc:/image/logo.png", slides: [] },
                            { previewImage: "qrc:/image/notifications-placeholder.png", slides: [] }]
    }
    QtObject { id: fakeViewModel; property QtObject newsCenter: fakeNews }

    Component {
        id: screen
        Item {
            readonly property var menu: menu
            readonly property var combo: combo
            Marlo.BackgroundGradient { anchors.fill: parent }
            Column {
                anchors.centerIn: parent
                spacing: 16
                Marlo.Label { text: "Framory"; font.pixelSize: Gui.Theme.textMetrics.h0PixelSize }
                Row {
                    spacing: 8
                    Marlo.PrimaryButton { text: "Make Video" }
                    Marlo.SecondaryButton { text: "Preview" }
                    Marlo.CriticalButton { text: "Remove" }
                    Marlo.TransparentButton { text: "More" }
                }
                Row {
                    spacing: 16
                    Marlo.ComboBox { id: combo; objectName: "combo"; model: ["MP4", "M4V", "AVI"] }
                    Marlo.Switch { checked: true }
                    Marlo.Checkbox { checked: true }
                    Marlo.DateTextField { width: 160; text: "14.12.2026" }
                }
                Marlo.TitledSlider { width: 400; title: "Slide duration"; from: 1; to: 10; targetValue: 4 }
                Marlo.UserButton {}
            }
            Marlo.Menu {
                id: menu
                objectName: "menu"
                QQC2.Action { text: "Open Photos..." }
                QQC2.Action { text: "Add Music..."; checkable: true; checked: true }
                Marlo.MenuSeparator {}
                QQC2.Action { text: "Render" }
            }
        }
    }
    Component {
        id: proxyPage
        Rectangle {
            color: Gui.Theme.palette.lightBaseColor
            View.SetupProxy { id: form; objectName: "form"; x: 40; y: 40; viewModel: fakeForm
                              header: Marlo.Label { text: "Proxy" } }
        }
    }
    Component {
        id: settingsPage
        Item {
            Marlo.Settings {
                anchors.centerIn: parent
                width: 800
                height: 560
                model: [{ title: "General", iconSource: "qrc:/image/preferences.png" },
                        { title: "Account", iconSource: "qrc:/image/user.png" },
                        { title: "Network", iconSource: "qrc:/image/info.png" }]
            }
        }
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Sets up one picture; returns false for an unknown name.
    function stage(name) {
        Marlo.MessageDialog.closeDialog()
        if (controlPanelPopup)
            controlPanelPopup.close()
        if (name.indexOf("dialog-") === 0) {
            screens.replace(null, screen)
            var type = parseInt(name.substring(7))
            Marlo.MessageDialog.title = "Save the slideshow before closing?"
            Marlo.MessageDialog.text = "Your changes to \"Summer 2026\" are lost if you do not save them."
            Marlo.MessageDialog.iconType = icons[type]
            Marlo.MessageDialog.showCheckbox = type === 4
            Marlo.MessageDialog.buttons = type === 6
                ? [{ text: "OK", role: Gui.MessageDialog.AcceptButton }]
                : [{ text: "Save", role: Gui.MessageDialog.AcceptButton },
                   { text: "Don't Save", role: Gui.MessageDialog.CriticalButton },
                   { text: "Cancel", role: Gui.MessageDialog.RejectButton }]
            Marlo.MessageDialog.openDialog()
            return true
        }
        if (name === "control-panel") {
            screens.replace(null, screen)
            openControlPanel()
            controlPanelPopup.viewModel = fakeViewModel
            return true
        }
        if (name === "proxy-empty" || name === "proxy-error") {
            screens.replace(null, proxyPage)
            var form = find(screens.currentItem, "form")
            if (name === "proxy-error") {
                form.hostField.text = "proxy.example.org"
                form.portField.text = "8080"
                form.loginField.text = "me"
                form.portField.contentState = Gui.TextFieldStates.ErrorState
            }
            return true
        }
        if (name === "settings") {
            screens.replace(null, settingsPage)
            return true
        }
        if (name === "menu") {
            screens.replace(null, screen)
            screens.currentItem.menu.popup(300, 200)
            return true
        }
        if (name === "combobox") {
            screens.replace(null, screen)
            screens.currentItem.combo.popup.open()
            return true
        }
        if (name === "main") {
            screens.replace(null, screen)
            return true
        }
        return false
    }

    Component.onCompleted: screens.push(screen)
}
