// The toolbar's add menu: photos from this computer or from Instagram.
import QtQuick 2.15
import orvane.gui.marlo 1.0 as Marlo

Marlo.Menu {
    id: root

    property bool instagramEnabled: true

    signal browseRequested()
    signal instagramRequested()

    AddOptionMenuItem {
        image: "qrc:/image/folder.png"
        titleText: qsTr("Browse") + "..."
        description: qsTr("Add photos and pictures from your computer in JPEG format.")
        onTriggered: root.browseRequested()
    }
    AddOptionMenuItem {
        image: "qrc:/image/add-instagram.png"
        titleText: qsTr("Add Instagram") + "..."
        description: qsTr("Download and add photos from any public Instagram account.")
        enabled: root.instagramEnabled
        onTriggered: root.instagramRequested()
    }
}
