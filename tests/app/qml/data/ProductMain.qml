import QtQuick 2.15
import "../../../../app/Qml" as App

App.Main {
}
