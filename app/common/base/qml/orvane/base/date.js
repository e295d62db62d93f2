.pragma library

// True for a Date that holds a time (not "Invalid Date").
function isValid(date) {
    return Boolean(date) && typeof date.getTime === "function" && !isNaN(date.getTime());
}
