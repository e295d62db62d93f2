// The family main view in the kit's look: screens in a stack, the window
// tooltip, the advertisement banner, new notifications and the control panel;
// the tooltip, the banner and the panel are made when first needed.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.gui.marlo.singletones 1.0 as Marlo
import orvane.notification 1.0 as NotificationCenter
import orvane.view.apputils 1.0 as AppUtils

AppUtils.Main {
    id: root

    property alias screens: screens
    // The banner card, made when the first advertisement arrives; null until then.
    readonly property Item advertisement: advertisementLoader.item
    // Made on its first opening (openControlPanel()); null until then.
    readonly property QtObject controlPanelPopup: __controlPanelPopup
    property QtObject __controlPanelPopup: null
    readonly property alias notificationList: notificationList
    readonly property var adReceiver: viewModel && viewModel.adReceiver ? viewModel.adReceiver : null

    windowTooltip: tooltip
    dialogMinimizeButton: true
    dialogMaximizeButton: true
    dialogMinWidth: 950
    dialogMinHeight: 640
    color: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.baseDarkThemeColor : Gui.Theme.palette.lightGrayBaseColor

    QQC2.StackView {
        id: screens
        anchors.fill: parent
        clip: true
        focus: true
        Keys.forwardTo: currentItem ? [currentItem] : []
    }

    Loader {
        id: advertisementLoader
        active: false
        source: "../../gui/marlo/Advertisement.qml"
        anchors { bottom: parent.bottom; bottomMargin: 16; horizontalCenter: parent.horizontalCenter
                  horizontalCenterOffset: screens.currentItem && screens.currentItem.contentHorizontalCenterOffset !== undefined
                                          ? screens.currentItem.contentHorizontalCenterOffset : 0 }
        width: screens.currentItem && screens.currentItem.minContentWidth !== undefined
               ? screens.currentItem.minContentWidth : 902
    }
    Connections {
        target: advertisementLoader.item
        function onAdvertisementClosed() { if (root.adReceiver) root.adReceiver.advertisementEnabled = false }
        function onAdvertisementClicked() { if (root.adReceiver) root.adReceiver.showAdvertisement() }
    }
    Connections {
        target: root.adReceiver
        function onAdvertisementReceived(url, text, banner) {
            advertisementLoader.active = true
            advertisementLoader.item.show(url, text, banner.length > 0 ? "image://bannerProvider/" + banner : "")
        }
    }

    NotificationCenter.List {
        id: notificationList
        anchors { top: parent.top; right: parent.right; margins: 16 }
        defaultNotificationWidth: 348
        // The control panel lists them all while it is open.
        visible: !(root.controlPanelPopup && root.controlPanelPopup.visible)
        delegate: Notification {}
    }

    function openControlPanel() {
        if (!__controlPanelPopup) {
            var component = Qt.createComponent(Qt.resolvedUrl("../../gui/marlo/ControlPanelPopup.qml"))
            if (component.status !== Component.Ready) {
                console.error(component.errorString())
                return
            }
            __controlPanelPopup = component.createObject(root, {
                viewModel: Qt.binding(function() { return root.viewModel }),
                notificationDelegate: allNotificationsDelegate,
                blurSource: screens
            })
            __controlPanelPopup.preferencesRequested.connect(function() { root.preferencesAction.trigger() })
        }
        __controlPanelPopup.open()
    }

    Component {
        id: allNotificationsDelegate
        Notification { allNotificationsMode: true }
    }

    // The window tooltip, published before it exists: its file is loaded by
    // the first request to show a text.
    QtObject {
        id: tooltip

        property Item shown: null

        function show(text, item, alignment, valignment, keepVisible, textAlignment) {
            __made().show(text, item, alignment, valignment, keepVisible, textAlignment)
        }
        function showTooltip(text, item, alignment, valignment, keepVisible, textAlignment) {
            __made().showTooltip(text, item, alignment, valignment, keepVisible, textAlignment)
        }
        function hideTooltip() {
            if (shown)
                shown.hideTooltip()
        }
        // In the content area beside the screens, whose items it points at.
        function __made() {
            if (!shown)
                shown = Qt.createComponent(Qt.resolvedUrl("../../gui/marlo/Tooltip.qml")).createObject(screens.parent, { z: 1000 })
            return shown
        }
    }

    Component.onCompleted: Marlo.MessageDialog.parent = root
}
