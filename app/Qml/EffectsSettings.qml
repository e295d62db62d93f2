// Preferences page Effects: slide and transition durations, audio-length
// matching, pan-and-zoom and face detection.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import orvane.application 1.0
import orvane.gui.marlo 1.0 as Marlo

Marlo.FlickableContent {
    id: root

    required property var viewModel
    readonly property string title: qsTr("Effects")
    readonly property url iconSource: "qrc:/image/effects.png"
    readonly property bool __defaultMode: viewModel !== null && viewModel.mode === SettingsViewModel.DefaultMode

    // Two decimals, so a slider's binary steps store as typed (0.1 * 3 is
    // not 0.3); halves round up as Math.round does. Only the user's moves
    // are written: a value the view model pushed (a clamped transition) is
    // not rounded back past its clamp.
    function roundedValue(value) {
        return Math.round((value + Number.EPSILON) * 100) / 100
    }

    ColumnLayout {
        x: 24
        width: parent.width - 48
        spacing: 0
        visible: root.__defaultMode

        Marlo.TitledSlider {
            objectName: "slideDuration"
            Layout.topMargin: 6
            Layout.fillWidth: true
            title: qsTr("Image display duration ")
            from: 1.0
            to: 10.0
            stepSize: 0.5
            precision: 1
            targetValue: root.viewModel ? root.viewModel.slideDuration : 1
            enabled: root.viewModel ? !root.viewModel.useAudioDuration : true
            onValueChanged: if (root.viewModel && value !== targetValue) root.viewModel.slideDuration = root.roundedValue(value)
        }
        Marlo.TitledSlider {
            objectName: "transitionDuration"
            Layout.topMargin: 20
            Layout.fillWidth: true
            title: qsTr("Transition duration")
            from: 0.0
            to: 2.0
            stepSize: 0.1
            precision: 1
            targetValue: root.viewModel ? root.viewModel.transitionDuration : 0
            onValueChanged: if (root.viewModel && value !== targetValue) root.viewModel.transitionDuration = root.roundedValue(value)
        }
        Marlo.TitledSwitch {
            objectName: "useAudioDuration"
            Layout.topMargin: 29
            Layout.fillWidth: true
            title: qsTr("Match slideshow duration to the audio length")
            checked: root.viewModel ? root.viewModel.useAudioDuration : false
            onCheckedChanged: if (root.viewModel) root.viewModel.useAudioDuration = checked
        }
        Marlo.TitledSwitch {
            objectName: "useKenBurns"
            Layout.topMargin: 20
            Layout.fillWidth: true
            title: qsTr("Apply the Ken Burns effect")
            checked: root.viewModel ? root.viewModel.useKenBurns : false
            onCheckedChanged: if (root.viewModel) root.viewModel.useKenBurns = checked
        }
        Marlo.TitledSwitch {
            objectName: "useFaceDetection"
            Layout.topMargin: 20
            Layout.fillWidth: true
            title: qsTr("Use face detection technology")
            enabled: root.viewModel ? root.viewModel.useKenBurns : false
            checked: root.viewModel ? root.viewModel.useFaceDetection : false
            onCheckedChanged: if (root.viewModel) root.viewModel.useFaceDetection = checked
        }
    }
}
