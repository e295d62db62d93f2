import QtQuick 2.15

// The main window until the editor's views land: the product's name on the
// theme's background.
Rectangle {
    id: root

    readonly property string dialogTitle: Qt.application.name
    readonly property int dialogMinWidth: 800
    readonly property int dialogMinHeight: 560

    width: 1000
    height: 680
    color: themeContext.palette.backgroundColor

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Qt.application.name
            color: themeContext.palette.primaryColor
            font.pixelSize: 40
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Version %1").arg(Qt.application.version)
            color: themeContext.palette.textColor
            font.pixelSize: 14
        }
    }
}
