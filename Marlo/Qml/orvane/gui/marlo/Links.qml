// The one way the kit opens addresses from remote texts (advertisements,
// news, notification descriptions): web pages only, never local files or
// scripts.
pragma Singleton
import QtQuick 2.15

QtObject {
    function isWebAddress(address) {
        return /^https?:\/\/[^\/\s]/i.test("" + address)
    }

    function open(address) {
        if (!isWebAddress(address))
            return false
        return Qt.openUrlExternally(address)
    }
}
