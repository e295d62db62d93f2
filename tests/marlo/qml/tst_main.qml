// The kit's main view made as the window host makes it: its frame values,
// the message dialog's parent, and the window tooltip, the banner from the
// advertisement view model and the control panel, each made when first needed.
import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import orvane.gui.marlo.singletones 1.0 as Marlo
import orvane.test 1.0

Item {
    id: window
    width: 950
    height: 640

    Component {
        id: viewModelComponent
        QtObject {
            property bool checkUpdatesAvailable: false
            property QtObject adReceiver: QtObject {
                property bool advertisementEnabled: true
                property int clicks: 0
                signal advertisementReceived(string url, string text, string banner)
                function showAdvertisement() { ++clicks }
            }
            signal alertTriggered()
        }
    }
    Component {
        id: windowComponent
        QtObject {
            property int visibility: Window.Windowed
            function alert(msec) {}
        }
    }

    TestCase {
        id: testCase
        name: "MarloMain"
        when: windowShown

        function test_main_view() {
            var viewModel = createTemporaryObject(viewModelComponent, testCase)
            var component = Qt.createComponent("data/KitMain.qml")

            compare(component.status, Component.Ready, component.errorString())
            var main = TestHost.create(component, viewModel, createTemporaryObject(windowComponent, testCase), window)
            verify(main)
            compare([main.dialogMinWidth, main.dialogMinHeight], [950, 640])
            verify(main.dialogMinimizeButton && main.dialogMaximizeButton)
            compare(Marlo.MessageDialog.parent, main)

            // The window tooltip is made by its first showing, once.
            var tooltip = main.windowTooltip
            tooltip.hideTooltip()
            compare(tooltip.shown, null)
            tooltip.show("Hint", main.screens)
            var shown = tooltip.shown
            verify(shown)
            compare(shown.parent, main.screens.parent)
            compare(shown.text, "Hint")
            tryCompare(shown, "opacity", 1, 2000)
            tooltip.showTooltip("Other", main.screens)
            compare(tooltip.shown, shown)
            compare(shown.text, "Other")
            tooltip.hideTooltip()
            tryCompare(shown, "opacity", 0, 2000)

            // The banner is made by the first advertisement.
            compare(main.advertisement, null)
            viewModel.adReceiver.advertisementReceived("https://example.org", "<a href=\"https://example.org\">Hi</a>", "")
            verify(main.advertisement.visible)
            compare(main.advertisement.bannerSource, "")
            main.advertisement.advertisementClicked()
            compare(viewModel.adReceiver.clicks, 1)
            main.advertisement.close()
            verify(!viewModel.adReceiver.advertisementEnabled)

            // The control panel is made on its first opening, once; the
            // notification list gives way to it while it shows.
            compare(main.controlPanelPopup, null)
            verify(main.notificationList.visible)
            main.openControlPanel()
            var panel = main.controlPanelPopup
            verify(panel)
            compare(panel.viewModel, viewModel)
            tryCompare(panel, "opened", true)
            verify(!main.notificationList.visible)
            panel.close()
            tryCompare(panel, "visible", false)
            verify(main.notificationList.visible)
            main.openControlPanel()
            compare(main.controlPanelPopup, panel)
            tryCompare(panel, "opened", true)
            panel.close()
            main.destroy()
        }
    }
}
