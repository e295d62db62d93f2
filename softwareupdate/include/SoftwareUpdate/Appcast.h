#pragma once
// SoftwareUpdate::readAppcast: picks the release to offer from an appcast
// document (the Sparkle feed format, names matched literally, prefixes
// included). The offered release is the newest item that suits this
// platform and installed version; its notes are followed by those of every
// older item still newer than the installed version.
//
//   const AppcastResult result = readAppcast(body, silent, "2.0.1", "linux-64", false, skipVersion, manualOnly);
//   if (result.outcome == AppcastResult::Found) offer(result.patch);
#include "SoftwareUpdate/Patch.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace SoftwareUpdate {

// The largest appcast body read; a larger one is not read at all.
constexpr int kMaxAppcastBytes = 1024 * 1024;

struct AppcastResult {
    enum Outcome {
        NothingNewer,
        Found,
        // `error` is the text: not well-formed or too large (data logged at
        // trace level), no channel (logged at info level), an exception.
        NotWellFormed,
        NoChannel,
        Exception,
    };
    Outcome outcome = NothingNewer;
    QString error;
    Patch patch;
};

struct AppcastQuery {
    bool silent = false;            // a check the user did not start: the skipped version counts
    QString appVersion;             // the installed version
    QString platform;               // "linux-64", compared with an enclosure's "sparkle:os"
    bool betaAccessEnabled = false;
    QString skipVersion;            // the version the user skipped, or ""
    // Whether this installation can only be updated by hand (no rights to
    // replace it); asked only when a release is about to be chosen.
    std::function<bool()> installsByHandOnly;
};

AppcastResult readAppcast(const QByteArray& data, const AppcastQuery& query);

} // namespace SoftwareUpdate
