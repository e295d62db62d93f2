.pragma library

// "%1 of %2" with [3, 5] gives "3 of 5". Each argument is taken literally:
// "$&" or "$1" inside it are not replacement patterns.
function formatString(str, args) {
    var result = str;
    for (var i = 0; i < args.length; ++i) {
        var value = String(args[i]);
        result = result.replace("%" + (i + 1), function () { return value; });
    }
    return result;
}

// 1234567 gives "1 234 567". (A zero-width global replace doubles the
// spaces in this JavaScript engine, hence the loop over each digit run.)
function numberWithSpaces(x) {
    return x.toString().replace(/\d+/g, function (run) {
        var grouped = run.slice(0, run.length % 3 || 3);
        for (var i = grouped.length; i < run.length; i += 3)
            grouped += " " + run.slice(i, i + 3);
        return grouped;
    });
}

// Counts from 1000 on go up to a multiple of 10 (99999 -> 100000).
function roundCount(count) {
    return count >= 1000 ? Math.ceil(count / 10) * 10 : count;
}

// 999 -> "999", 1234 -> "1.2k", 123456 -> "123k", 2500000 -> "2.5m".
function countToString(count, collapseStart, addSpaces) {
    if (collapseStart === undefined)
        collapseStart = 1000;
    if (addSpaces === undefined)
        addSpaces = false;
    if (count < collapseStart)
        return addSpaces ? numberWithSpaces(count) : count.toString();
    var c = roundCount(count);
    if (c >= 1000000)
        return (Math.floor(c / 100000) / 10) + "m";
    if (c >= 100000)
        return Math.floor(c / 1000) + "k";
    if (c >= 1000)
        return (Math.floor(c / 100) / 10) + "k";
    return c.toString();
}

function uuidv4() {
    return "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".replace(/[xy]/g, function (ch) {
        var r = Math.floor(Math.random() * 16);
        return (ch === "x" ? r : (r & 0x3) | 0x8).toString(16);
    });
}

var emailPattern = new RegExp(
    '^(([^<>()\\[\\]\\\\.,;:\\s@"]+(\\.[^<>()\\[\\]\\\\.,;:\\s@"]+)*)|(".+"))@' +
    '((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\])|(([a-zA-Z\\-0-9]+\\.)+[a-zA-Z]{2,}))$');

function isEmail(text) {
    return emailPattern.test(String(text));
}

// Captions and user names from the photo service reach this: the text is
// escaped, and only a colour literal (#rgb, #rrggbb, #aarrggbb or a colour
// name) may stand in the attribute. Any other colour leaves the text plain.
function highlightText(text, color) {
    var escaped = String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;").replace(/'/g, "&#39;");
    var literal = String(color);
    if (!/^(#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})|[a-zA-Z]{1,32})$/.test(literal))
        return escaped;
    return "<font color=\"" + literal + "\">" + escaped + "</font>";
}
