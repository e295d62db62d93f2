import QtQuick 2.15
import QtQuick.Controls 1.4
import orvane.view.apputils 1.0 as AppUtils

// A product main view over the family main view, as the product builds one.
AppUtils.Main {
    windowTooltip: null
    settingsView: Rectangle { implicitWidth: 200; implicitHeight: 100 }
    fileMenu: Menu { title: "File"; MenuItem { text: "Open" } }
    helpMenu: Menu {
        title: "Help"
        MenuItem { text: "Help Topics" }
        MenuItem { text: "About" }
    }

    AppUtils.MainCommon {
        dialogTitle: "Framory Test"
        menuItems: Menu {
            MenuItem { text: "Tutorials" }
            MenuItem { text: "Community" }
        }
    }
}
