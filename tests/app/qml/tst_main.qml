import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import orvane.application 1.0
import orvane.multimedia 1.0
import orvane.test 1.0

// The product's main window made as the window host makes it: where the new
// notifications end, against the advertisement banner and the window's width.
Item {
    id: window
    width: 1000
    height: 680

    Component {
        id: viewModelComponent
        QtObject {
            property bool checkUpdatesAvailable: false
            signal alertTriggered()
            property QtObject adReceiver: QtObject {
                property bool advertisementEnabled: true
                signal advertisementReceived(string url, string text, string banner)
                function showAdvertisement() {}
            }
            property QtObject storyboardViewModel: QtObject {
                property ListModel slides: ListModel {}
                property int index: -1
                property bool loading: false
                property bool rotateSlideCwEnabled: false
                property bool rotateSlideAcwEnabled: false
                property bool removeSlideEnabled: false
                readonly property bool clearEnabled: false
            }
            property QtObject musicViewModel: QtObject {
                property string filePath
                readonly property string fileName: ""
                property bool loading: false
                readonly property bool clearEnabled: false
            }
            property QtObject settingsViewModel: QtObject { property bool needClarify: false }
            property QtObject convertViewModel: QtObject { property int state: ConvertViewModel.StopState }
            property QtObject photoLibraryViewModel: null
            property QtObject playerViewModel: null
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
        name: "ProductMain"
        when: windowShown

        // The list's bottom edge in the window.
        function listBottom(main) {
            var list = main.notificationList
            return list.mapToItem(main, 0, list.height).y
        }

        function test_notifications_give_way_to_the_banner() {
            var viewModel = createTemporaryObject(viewModelComponent, testCase)
            var component = Qt.createComponent("data/ProductMain.qml")
            compare(component.status, Component.Ready, component.errorString())
            var main = TestHost.create(component, viewModel, createTemporaryObject(windowComponent, testCase), window)
            verify(main)
            main.width = 1000
            main.height = 680
            var list = main.notificationList
            compare(list.anchors.rightMargin, 16)

            // No banner: 14 above the window's bottom.
            verify(!main.notificationsAboveBanner)
            compare(listBottom(main), main.height - 14)

            // A banner as wide as the storyboard (902) leaves 49 beside it in
            // a 1000-pixel window, less than 348 + 16 + 16: above the banner.
            viewModel.adReceiver.advertisementReceived("https://example.org", "Hi", "")
            var banner = main.advertisement
            verify(banner && banner.visible)
            tryVerify(function() { return main.notificationsAboveBanner })
            var bannerTop = banner.mapToItem(main, 0, 0).y
            verify(bannerTop < main.height - 14)
            compare(listBottom(main), bannerTop - 6)

            // Wide enough for the list beside the banner: the window's bottom again.
            main.width = 902 + 2 * (348 + 16 + 16) + 2
            tryVerify(function() { return !main.notificationsAboveBanner })
            compare(listBottom(main), main.height - 14)

            // A closed banner gives the place back too.
            main.width = 1000
            tryVerify(function() { return main.notificationsAboveBanner })
            banner.close()
            tryVerify(function() { return !banner.visible && !main.notificationsAboveBanner })
            compare(listBottom(main), main.height - 14)
            main.destroy()
        }
    }
}
