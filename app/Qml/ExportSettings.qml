// Preferences page Export: quality, aspect and format of the video, its name
// and the folder it is written to.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import orvane.application 1.0
import orvane.base 1.0 as Base
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo

Marlo.FlickableContent {
    id: root

    required property var viewModel
    readonly property string title: qsTr("Export")
    readonly property url iconSource: "qrc:/image/export.png"
    readonly property bool __defaultMode: viewModel !== null && viewModel.mode === SettingsViewModel.DefaultMode
    readonly property bool __qualityEnabled: viewModel ? viewModel.aspectQualitySettingsEnabled : false

    ColumnLayout {
        id: column
        x: 24
        width: parent.width - 48
        spacing: 0

        RowLayout {
            Layout.topMargin: 6
            Layout.preferredWidth: Math.ceil(column.width)
            spacing: 16

            Marlo.TitledComboBox {
                objectName: "quality"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                title: qsTr("Video Quality")
                listModel: root.viewModel ? root.viewModel.qualityVideoList : null
                enabled: root.__qualityEnabled
                description: Component {
                    Marlo.Label {
                        objectName: "qualityHint"
                        width: 173
                        wrapMode: Text.Wrap
                        color: Gui.Theme.palette.textSecondaryColor
                        font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
                        text: root.viewModel ? root.viewModel.qualityHint : ""
                    }
                }
            }
            Marlo.TitledComboBox {
                objectName: "aspect"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                title: qsTr("Video Aspect")
                listModel: root.viewModel ? root.viewModel.aspectVideoList : null
                enabled: root.__qualityEnabled
            }
            Marlo.TitledComboBox {
                objectName: "format"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                visible: root.__defaultMode
                title: qsTr("Video Format")
                listModel: root.viewModel ? root.viewModel.formatVideoList : null
            }
        }
        Rectangle {
            Layout.topMargin: 24
            Layout.fillWidth: true
            height: 1
            color: Gui.Theme.palette.borderColor
        }
        // The name's title above a plain field.
        Column {
            id: nameField
            objectName: "slideshowName"
            property alias text: nameInput.text
            readonly property alias textField: nameInput
            Layout.topMargin: 24
            Layout.fillWidth: true
            spacing: 8
            Marlo.Label {
                id: nameTitle
                width: parent.width
                text: qsTr("Slideshow Name")
                font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
                elide: Text.ElideRight
            }
            Marlo.TextField {
                id: nameInput
                width: parent.width
                text: root.viewModel ? root.viewModel.slideshowName : ""
                onEditingFinished: if (root.viewModel) root.viewModel.slideshowName = text
            }
        }
        Marlo.TextFieldButton {
            id: folderField
            objectName: "outputFolder"
            Layout.topMargin: 22
            Layout.fillWidth: true
            title: qsTr("Output Folder")
            // Typing a path works here; only the Finder-only platform keeps
            // the folder to the chooser.
            textField.readOnly: Base.Platform.isMac()
            text: root.viewModel ? root.viewModel.outputFolder : ""
            buttonText: qsTr("Browse")
            onEditingFinished: if (root.viewModel) root.viewModel.outputFolder = text
            onButtonClicked: {
                var folder = dialog.showDirectoryDialog(root.viewModel ? root.viewModel.outputFolder : "", qsTr("Save To"))
                if (folder && folder.length > 0) {
                    folderField.text = folder
                    if (root.viewModel)
                        root.viewModel.outputFolder = folder
                }
            }
        }
    }
}
