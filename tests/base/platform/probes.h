#pragma once
// Child processes of the multi-process tests, run as
// "base_platform_tests --probe <name> <arguments>":
//   instance <key> [words…]  single-instance launch: prints "owner" and then
//                             "message:<text>" per message, or hands the
//                             words joined by spaces over and prints "sent"
//                             once the owner took them ("no answer" and exit
//                             1 after $FRAMORY_PROBE_HANDOVER_MS, default
//                             120000; "owner" when the owner ended first).
//                             An owner quits when its input ends, or on "q"
//                             quits its loop, prints "quit" and lives on,
//                             attached, until its input ends
//   crash <database> segv|exit  starts crash reporting, then dies of
//                             SIGSEGV or ends normally
//   reachability              network notices inside a fresh network namespace
#include <QString>
#include <QStringList>

namespace framory::test {

int runProbe(int argc, char** argv);

// The test program itself, for starting probes.
QString probeProgram();

} // namespace framory::test
