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

    function __refillForm() {
        if (proxy)
            proxy.resetSetup()
    }

    // What the header's switch shows: the proxy's flag, read again whenever
    // the form closes or the flag changes.
    property bool switchChecked: !!proxy && proxy.enabled

    function __readEnabled() {
        switchChecked = Qt.binding(function() { return !!root.proxy && root.proxy.enabled })
    }

    function closeForm() {
        formOpened = false
        __readEnabled()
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
                    objectName: "proxySwitch"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    checked: root.switchChecked
                    onToggled: {
                        if (root.proxy && root.proxy.proxyDefined)
                            root.proxy.enabled = checked
                        else
                            root.formOpened = true
                        root.__readEnabled()
                        checked = Qt.binding(function() { return root.switchChecked })
                    }
                }
                HoverHandler { id: headerHover }
            }
            onCancelRequested: {
                root.closeForm()
                Qt.callLater(root.__refillForm)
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
        function onProxyEnabledChanged() { root.__readEnabled() }
    }
}
