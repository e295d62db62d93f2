.pragma library

// Milliseconds as "H:mm:ss".
function format(ms) {
    var total = Math.max(0, Math.floor(ms / 1000))
    var hours = Math.floor(total / 3600)
    var minutes = Math.floor(total / 60) % 60
    var seconds = total % 60
    return hours + ":" + (minutes < 10 ? "0" : "") + minutes + ":" + (seconds < 10 ? "0" : "") + seconds
}
