// The preferences panel: General, Effects and Export over the settings view
// model. Opened before a render it starts on Export and offers Continue.
import QtQuick 2.15
import QtQuick.Window 2.15
import orvane.gui.marlo 1.0 as Marlo

Marlo.Settings {
    id: root

    required property bool openedBeforeMake

    signal continueMakeRequested()

    selectedTabIndex: openedBeforeMake ? 2 : 0
    // The window's, not the popup's that takes its size from this panel.
    windowHeight: Window.height > 0 ? Window.height : 692
    model: [generalPage, effectsPage, exportPage]

    GeneralSettings { id: generalPage; viewModel: root.viewModel }
    EffectsSettings { id: effectsPage; viewModel: root.viewModel }
    ExportSettings { id: exportPage; viewModel: root.viewModel }

    Marlo.PrimaryButton {
        objectName: "continueButton"
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 24; bottomMargin: 16 }
        visible: root.openedBeforeMake
        text: qsTr("Continue")
        onClicked: {
            root.continueMakeRequested()
            root.closeRequested()
        }
    }
}
