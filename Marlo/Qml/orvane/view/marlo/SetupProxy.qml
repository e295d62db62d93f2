// The proxy form: type, host, port, login and password; Save needs host and
// port, and login and password both set or both empty.
import QtQuick 2.15
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

FocusScope {
    id: root

    required property var viewModel
    property bool opened: true
    property Component header: null
    readonly property bool saveEnabled: host.text.trim().length > 0 && port.text.trim().length > 0
                                        && (login.text.trim().length > 0) === (password.text.length > 0)
    readonly property bool allEmpty: host.text.trim().length === 0 && port.text.trim().length === 0
                                     && login.text.trim().length === 0 && password.text.length === 0
    readonly property alias hostField: host
    readonly property alias portField: port
    readonly property alias loginField: login
    readonly property alias passwordField: password
    readonly property alias saveButton: save

    signal cancelRequested()
    signal saveRequested()
    signal resetRequested()

    function trySave() {
        if (root.allEmpty)
            root.resetRequested()
        else if (root.saveEnabled)
            root.saveRequested()
    }

    implicitWidth: 420
    implicitHeight: opened ? headerLoader.height + form.implicitHeight : headerLoader.height
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 100 } }

    Keys.onEscapePressed: cancelRequested()
    Keys.onReturnPressed: trySave()
    Keys.onEnterPressed: trySave()

    Loader {
        id: headerLoader
        width: parent.width
        sourceComponent: root.header
    }

    Column {
        id: form
        anchors.top: headerLoader.bottom
        anchors.topMargin: 16
        width: parent.width
        spacing: 12
        visible: root.opened

        component Row2: Item {
            property alias label: caption.text
            default property alias field: holder.data
            width: form.width
            height: 40
            Marlo.Label { id: caption; anchors.verticalCenter: parent.verticalCenter }
            Item { id: holder; anchors.right: parent.right; width: 258; height: 40 }
        }

        Row2 {
            label: qsTr("Proxy Type")
            Marlo.ComboBox {
                width: 258
                model: root.viewModel ? root.viewModel.proxyTypeList.list : []
                currentIndex: root.viewModel ? root.viewModel.proxyTypeList.index : -1
                onActivated: root.viewModel.proxyTypeList.index = index
            }
        }
        Row2 {
            label: qsTr("Host")
            Marlo.TextField {
                id: host
                width: 258
                text: root.viewModel ? root.viewModel.host : ""
                onTextChanged: if (root.viewModel && root.viewModel.host !== text.trim()) root.viewModel.host = text.trim()
            }
        }
        Row2 {
            label: qsTr("Port")
            Marlo.TextField {
                id: port
                width: 258
                validator: IntValidator { bottom: 1; top: 65535 }
                text: root.viewModel ? root.viewModel.port : ""
                onTextChanged: if (root.viewModel && root.viewModel.port !== text.trim()) root.viewModel.port = text.trim()
            }
        }
        Row2 {
            label: qsTr("Login")
            Marlo.TextField {
                id: login
                width: 258
                text: root.viewModel ? root.viewModel.login : ""
                onTextChanged: if (root.viewModel && root.viewModel.login !== text.trim()) root.viewModel.login = text.trim()
            }
        }
        Row2 {
            label: qsTr("Password")
            Marlo.TextField {
                id: password
                width: 258
                echoMode: TextInput.Password
                // Spaces may belong to a password: it is taken as typed.
                text: root.viewModel ? root.viewModel.password : ""
                onTextChanged: if (root.viewModel && root.viewModel.password !== text) root.viewModel.password = text
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Marlo.SecondaryButton {
                width: 258 / 2 - 4
                text: qsTr("Cancel")
                onClicked: root.cancelRequested()
            }
            Marlo.PrimaryButton {
                id: save
                width: 258 / 2 - 4
                text: qsTr("Save")
                enabled: root.saveEnabled || root.allEmpty
                onClicked: root.trySave()
            }
        }
    }
}
