// The kit's views and composite components: the proxy form, the titled
// slider, the control panel and the story player; every view loads.
import QtQuick 2.15
import QtTest 1.15
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.notification 1.0 as Notification
import orvane.view.marlo 1.0 as View
import orvane.test 1.0

Item {
    id: window
    width: 950
    height: 640

    Component {
        id: formModel
        QtObject {
            property QtObject proxyTypeList: QtObject {
                property var list: ["https", "SOCKS5", "http"]
                property int index: 0
            }
            property string host
            property string port
            property string login
            property string password
        }
    }
    Component { id: setupProxy; View.SetupProxy { width: 420 } }
    Component { id: titledSlider; Marlo.TitledSlider { from: 0; to: 10; targetValue: 4; width: 400 } }
    Component { id: stories; Marlo.NewsStoriesView { width: 300; height: 520 } }
    Component { id: popup; Marlo.ControlPanelPopup { viewModel: null } }

    SignalSpy { id: saveSpy; signalName: "saveRequested" }
    SignalSpy { id: resetSpy; signalName: "resetRequested" }
    SignalSpy { id: nextStorySpy; signalName: "nextStoriesRequested" }

    TestCase {
        name: "MarloViews"
        when: windowShown

        function test_proxy_form_save_rules_data() {
            return [
                { tag: "empty: reset", host: "", port: "", login: "", password: "", enabled: true, reset: true },
                { tag: "host and port", host: "proxy.lan", port: "8080", login: "", password: "", enabled: true },
                { tag: "login without password", host: "h", port: "8080", login: "me", password: "", enabled: false },
                { tag: "password without login", host: "h", port: "8080", login: "", password: "pw", enabled: false },
                { tag: "both", host: "h", port: "8080", login: "me", password: "pw", enabled: true },
                { tag: "no port", host: "h", port: "", login: "", password: "", enabled: false },
            ]
        }
        function test_proxy_form_save_rules(data) {
            var model = createTemporaryObject(formModel, window)
            var form = createTemporaryObject(setupProxy, window, { viewModel: model })
            saveSpy.target = form
            resetSpy.target = form
            saveSpy.clear()
            resetSpy.clear()
            form.hostField.text = data.host
            form.portField.text = data.port
            form.loginField.text = data.login
            form.passwordField.text = data.password
            compare(form.saveButton.enabled, data.enabled)
            mouseClick(form.saveButton)
            compare(saveSpy.count, data.enabled && !data.reset ? 1 : 0)
            compare(resetSpy.count, data.reset ? 1 : 0)
            compare(model.host, data.host)
        }

        function test_proxy_form_fields() {
            var model = createTemporaryObject(formModel, window)
            var form = createTemporaryObject(setupProxy, window, { viewModel: model })
            compare(form.passwordField.echoMode, TextInput.Password)
            form.passwordField.text = " pass word "
            compare(model.password, " pass word ")          // not trimmed
            form.hostField.text = " proxy.lan "
            compare(model.host, "proxy.lan")                // trimmed
            model.login = "me"                             // follows the view model
            compare(form.loginField.text, "me")
            // The port takes 1 to 65535 only.
            form.portField.forceActiveFocus()
            for (var k of "70000")
                keyClick(k)
            verify(!form.portField.acceptableInput)
            form.portField.text = "65535"
            verify(form.portField.acceptableInput)
            form.portField.text = "0"
            verify(!form.portField.acceptableInput)
        }

        function test_titled_slider_clamps_typed_values_data() {
            return [
                { tag: "inside", typed: "7", value: 7 },
                { tag: "above", typed: "25", value: 10 },
                { tag: "below", typed: "-3", value: 0 },
                { tag: "not a number", typed: "abc", value: 4 },
            ]
        }
        function test_titled_slider_clamps_typed_values(data) {
            var slider = createTemporaryObject(titledSlider, window)
            compare(slider.value, 4)
            slider.field.text = data.typed
            slider.field.editingFinished()
            compare(slider.value, data.value)
            compare(slider.field.text, "" + data.value)
        }

        function test_control_panel_resets_the_unseen_count() {
            var panel = createTemporaryObject(popup, window)
            Notification.Center.unseenNotificationsCount = 3
            panel.open()
            tryCompare(panel, "opened", true)
            compare(Notification.Center.unseenNotificationsCount, 0)
            verify(findChild(panel.controlPanel, "notificationsPlaceholder").visible)
            Notification.Center.unseenNotificationsCount = 2
            panel.close()
            tryCompare(panel, "visible", false)
            compare(Notification.Center.unseenNotificationsCount, 0)
        }

        function test_stories_advance_and_pause_while_held() {
            var view = createTemporaryObject(stories, window, {
                slidesModel: [{ background: "", durationMs: 100, items: [] },
                              { background: "", durationMs: 100, items: [] }] })
            nextStorySpy.target = view
            nextStorySpy.clear()
            tryCompare(view, "currentIndex", 1, 2000)
            // Held: the timer stops.
            mousePress(view, view.width / 2, view.height / 2)
            tryCompare(view, "paused", true, 2000)
            var held = view.timerValue
            wait(150)
            compare(view.timerValue, held)
            compare(view.currentIndex, 1)
            mouseRelease(view, view.width / 2, view.height / 2)
            nextStorySpy.wait(2000)
            // Keys walk the slides.
            view.currentIndex = 1
            view.forceActiveFocus()
            keyClick(Qt.Key_Left)
            compare(view.currentIndex, 0)
        }

        function test_views_load_data() {
            return [
                { tag: "SetupProxy", source: "SetupProxy { viewModel: null }" },
                { tag: "ProxySettings", source: "ProxySettings { viewModel: null }" },
                { tag: "Notification", source: "Notification { viewModel: null }" },
            ]
        }
        function test_views_load(data) {
            var item = Qt.createQmlObject("import orvane.view.marlo 1.0; " + data.source, window)
            verify(item)
            item.destroy()
        }
    }
}
