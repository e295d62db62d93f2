// Runs the last function given to trigger() 50 ms later; a second trigger
// within that time replaces the first.
import QtQuick 2.15

Timer {
    property var __pending: null

    function trigger(func) {
        __pending = func
        restart()
    }

    interval: 50
    repeat: false
    onTriggered: {
        var func = __pending
        __pending = null
        if (func)
            func()
    }
}
