// Preferences page General: interface language, completion sound, asking
// before a render, beta versions.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import orvane.application 1.0
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.gui.marlo.singletones 1.0 as Singletones

Marlo.FlickableContent {
    id: root

    required property var viewModel
    // The interface-language switcher; the process-wide one unless a test
    // hands in its own.
    property var translator: Gui.Translator
    readonly property string title: qsTr("General")
    readonly property url iconSource: "qrc:/image/preferences.png"
    readonly property bool __defaultMode: viewModel !== null && viewModel.mode === SettingsViewModel.DefaultMode

    function showRelaunchDialog() {
        Singletones.MessageDialog.title = qsTr("Language will be changed after the application relaunch.")
        Singletones.MessageDialog.text = qsTr("Please quit and open the application again.")
        Singletones.MessageDialog.iconType = Singletones.MessageDialog.InfoIcon
        Singletones.MessageDialog.buttons = [
            { text: qsTr("Quit Now"), role: Gui.MessageDialog.AcceptButton, callback: function() { dialog.quitApplication() } },
            { text: qsTr("Close"), role: Gui.MessageDialog.RejectButton }
        ]
        Singletones.MessageDialog.openDialog()
    }

    Connections {
        target: root.translator
        ignoreUnknownSignals: true
        function onLanguageChanged() { root.showRelaunchDialog() }
    }

    ColumnLayout {
        x: 24
        width: parent.width - 48
        spacing: 0

        Marlo.TitledComboBox {
            objectName: "language"
            Layout.topMargin: 6
            Layout.preferredWidth: 268
            //: Setting's title
            title: qsTr("Language")
            listModel: root.translator ? root.translator.languageList : null
        }
        Rectangle {
            Layout.topMargin: 24
            Layout.fillWidth: true
            height: 1
            visible: root.__defaultMode
            color: Gui.Theme.palette.borderColor
        }
        Marlo.TitledSwitch {
            objectName: "soundEnabled"
            Layout.topMargin: 26
            Layout.fillWidth: true
            title: qsTr("Play sound when conversion is complete")
            checked: root.viewModel ? root.viewModel.soundEnabled : false
            onCheckedChanged: if (root.viewModel) root.viewModel.soundEnabled = checked
        }
        Marlo.TitledSwitch {
            objectName: "needClarify"
            Layout.topMargin: 20
            Layout.fillWidth: true
            title: qsTr("Ask every time before making slideshow")
            checked: root.viewModel ? root.viewModel.needClarify : false
            onCheckedChanged: if (root.viewModel) root.viewModel.needClarify = checked
        }
        Marlo.TitledSwitch {
            objectName: "betaAccessEnabled"
            Layout.topMargin: 20
            Layout.fillWidth: true
            title: qsTr("Install Beta versions")
            checked: root.viewModel ? root.viewModel.betaAccessEnabled : false
            onCheckedChanged: if (root.viewModel) root.viewModel.betaAccessEnabled = checked
            description: Component {
                // The kit stretches a description to the row; the text keeps its own width.
                Item {
                    implicitHeight: betaNote.implicitHeight
                    Marlo.Label {
                        id: betaNote
                        topPadding: 12
                        width: 360
                        wrapMode: Text.Wrap
                        color: Gui.Theme.palette.textSecondaryColor
                        font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
                        text: qsTr("Beta versions may be less stable than official ones though provide access to using new features before their initial release. Please report bugs and issues.")
                    }
                }
            }
        }
    }
}
