// The about window; its view model ("dataContext") is a Gui::About.
import QtQuick 2.15
import orvane.base 1.0 as Base
import orvane.gui 1.0

Window {
    id: root

    property string dialogTitle: qsTr("About %1").arg(dataContext.name)
    property bool dialogResizable: false
    signal dialogCloseRequested()

    width: copyright.implicitWidth + 120
    height: copyright.y + copyright.height + 25
    color: Theme.palette.mutedBaseColor

    Shortcut { sequence: StandardKey.Close; onActivated: root.dialogCloseRequested() }
    Shortcut { sequence: "Escape"; onActivated: root.dialogCloseRequested() }
    Shortcut {
        sequence: "Ctrl+W"
        enabled: Base.Platform.isWindows()
        onActivated: root.dialogCloseRequested()
    }

    Image {
        id: logo
        anchors { top: parent.top; topMargin: 25; horizontalCenter: parent.horizontalCenter }
        source: "qrc:/image/application-logo.png"
        sourceSize: Qt.size(64, 64)
    }

    Label {
        id: name
        anchors { top: logo.bottom; topMargin: 12; horizontalCenter: parent.horizontalCenter }
        text: dataContext.name
        font.pixelSize: Theme.textMetrics.h3PixelSize
        font.bold: true
    }

    Label {
        id: version
        anchors { top: name.bottom; topMargin: 6; horizontalCenter: parent.horizontalCenter }
        text: qsTr("Version %1").arg(dataContext.version)
        font.pixelSize: Theme.textMetrics.h5PixelSize
    }

    Label {
        id: copyright
        anchors { top: version.bottom; topMargin: 6; horizontalCenter: parent.horizontalCenter }
        text: "\u00a9 " + dataContext.years + " " + dataContext.company
        font.pixelSize: Theme.textMetrics.h5PixelSize
        color: Theme.palette.alternateTextColor
    }
}
