#pragma once
// Framory::FirstFrameReport: for the start-up benchmark, writes
// "first frame <width>x<height>" to the standard error once the first window
// of the process has put its first frame on the screen.
namespace Framory::FirstFrameReport {

// The environment variable that asks for the report.
inline constexpr char environmentVariable[] = "FRAMORY_REPORT_FIRST_FRAME";

// Arms the report when the environment asks for it; call on the GUI thread
// after the application object exists and before the first window is shown.
void installIfRequested();

} // namespace Framory::FirstFrameReport
