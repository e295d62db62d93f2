// The family main view: the frame of the product's main window with its
// menus, software update, preferences and about actions.
import QtQuick 2.15
import QtQuick.Controls 1.4 as QQC1
import orvane.gui 1.1 as Gui
import orvane.mvvm 1.0 as Mvvm

Gui.ApplicationWindow {
    id: mainView

    property alias mainView: mainView
    readonly property var viewModel: dataContext
    readonly property var window: windowContext
    required property var windowTooltip
    // The preferences panel; or, without it, the URL of the panel's file,
    // loaded when first shown and made with settingsViewProperties (values or
    // Qt.binding()s).
    property Component settingsView: null
    property url settingsViewSource
    property var settingsViewProperties: ({})
    property string dialogTitle: Qt.application.name
    property bool dialogMinimizeButton: true
    property bool dialogMaximizeButton: true
    property int dialogMinWidth: 800
    property int dialogMinHeight: 600
    property var dialogCanClose: function() { return true }
    readonly property Mvvm.Dialog dialog: Mvvm.Dialog {}
    readonly property alias dialogLoader: modalDialog

    property QQC1.Menu fileMenu: null
    property QQC1.Menu editMenu: null
    property QQC1.Menu toolsMenu: null
    property QQC1.Menu helpMenu: null
    property var menusList: [fileMenu, editMenu, toolsMenu, windowMenu, helpMenu]
    property string extrasUrl: ""

    readonly property QQC1.Action softwareUpdateAction: QQC1.Action {
        text: qsTr("Check for Updates...")
        enabled: !!mainView.viewModel && !!mainView.viewModel.checkUpdatesAvailable
        onTriggered: mainView.viewModel.checkUpdates()
    }
    readonly property QQC1.Action preferencesAction: QQC1.Action {
        text: qsTr("Preferences...")
        onTriggered: mainView.dialogLoader.showDialog(mainView.settingsView || mainView.settingsViewSource,
                                                          mainView.settingsViewProperties)
    }
    readonly property QQC1.Action aboutAction: QQC1.Action {
        text: qsTr("About %1").arg(Qt.application.name)
        onTriggered: mainView.dialog.showDialog("qrc:/gui/qml/orvane/gui/About.qml", aboutModel,
                                                Mvvm.Dialog.ApplicationModalDialog, mainView.window)
    }

    // The view model's about value as an object: QML hands a value type to
    // the host's QObject* overload of showDialog, which cannot take it.
    QtObject {
        id: aboutModel
        readonly property var about: mainView.viewModel ? mainView.viewModel.about : undefined
        readonly property string name: about ? about.name : ""
        readonly property string version: about ? about.version : ""
        readonly property string years: about ? about.years : ""
        readonly property string company: about ? about.company : ""
        readonly property string stage: about ? about.stage : ""
    }

    function showAlert() {
        window.alert(5000)
    }

    width: dialogMinWidth
    height: dialogMinHeight
    enablePlatformMenuBar: true
    // The non-null menus of menusList, in order, before the frame walks them.
    menuBar: QQC1.MenuBar {
        Component.onCompleted: {
            for (var i = 0; i < mainView.menusList.length; ++i)
                if (mainView.menusList[i])
                    menus.push(mainView.menusList[i])
        }
    }

    Connections {
        target: mainView.viewModel
        ignoreUnknownSignals: true
        function onAlertTriggered() { mainView.showAlert() }
    }

    // A click on empty space takes the focus, which ends text editing.
    MouseArea {
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mainView.forceActiveFocus()
    }

    Loader {
        source: mainView.extrasUrl
        onLoaded: {
            if ("viewModel" in item)
                item.viewModel = Qt.binding(function() { return mainView.viewModel })
        }
    }

    Gui.ModalDialog {
        id: modalDialog
    }
}
