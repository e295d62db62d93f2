// Proxy settings page: a header row with the switch and a collapsible form.
import QtQuick 2.15
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

Marlo.FlickableContent {
    id: root

    required property var viewModel
    readonly property var proxy: viewModel ? viewModel.proxy : null
    property bool formOpened: false
    readonly property alias setupProxy: setup

    function closeForm() {
        formOpened = false
        proxySwitch.checked = Qt.binding(function() { return !!root.proxy && root.proxy.enabled })
    }

    Item {
        width: parent.width
        height: setup.implicitHeight + 48

        SetupProxy {
            id: setup
            x: 24
            y: 24
            width: Math.min(420, parent.width - 48)
            viewModel: root.proxy ? root.proxy.setupProxyViewModel : null
            opened: root.formOpened
            header: Item {
                width: setup.width
                height: 24
                Marlo.Label {
                    id: caption
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Enable Proxy")
                }
                Marlo.LinkButton {
                    anchors { left: caption.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    visible: headerHover.hovered && !root.formOpened
                    text: qsTr("Edit")
                    onClicked: root.formOpened = true
                }
                Marlo.Label {
                    anchors { left: caption.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    visible: !headerHover.hovered && !!root.proxy && root.proxy.proxyDefined
                    text: root.proxy ? root.proxy.host + ":" + root.proxy.port : ""
                    color: root.proxy && root.proxy.enabled ? Gui.Theme.palette.primaryColor
                                                            : Gui.Theme.palette.textSecondaryColor
                }
                Marlo.Switch {
                    id: proxySwitch
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    checked: !!root.proxy && root.proxy.enabled
                    onToggled: {
                        if (root.proxy && root.proxy.proxyDefined) {
                            root.proxy.enabled = checked
                        } else {
                            checked = false
                            root.formOpened = true
                        }
                    }
                }
                HoverHandler { id: headerHover }
            }
            onCancelRequested: {
                root.closeForm()
                Qt.callLater(function() { if (root.proxy) root.proxy.resetSetup() })
            }
            onSaveRequested: {
                root.closeForm()
                root.proxy.setup()
            }
            onResetRequested: {
                root.closeForm()
                root.proxy.resetProxyValues()
            }
        }
    }
    Connections {
        target: root.proxy
        function onProxyEnabledChanged() { proxySwitch.checked = Qt.binding(function() { return !!root.proxy && root.proxy.enabled }) }
    }
}
