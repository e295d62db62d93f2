#pragma once
// Feedback::RunLogger: the bookkeeping at the start of every run: the run
// count and version in the settings ("Notification/runCount",
// "Notification/lastVersion"), the start-of-run usage events, and the thanks
// page on the first run of a newer version (once the agreement is accepted,
// and only when its link is configured).
namespace Feedback {

class RunLogger {
public:
    // `checkVersion`: open the thanks page after an upgrade (false in the run
    // right after an in-app update); `sendEvents`: send the run events.
    static void initialize(bool checkVersion, bool sendEvents);
    // The runs so far, this one included once initialize ran; never below 0.
    static int runCount();
};

} // namespace Feedback
