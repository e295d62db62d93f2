#pragma once
// Child processes of the multi-process tests, run as
// "base_platform_tests --probe <name> <arguments>":
//   instance <key> [words…]  single-instance launch: prints "owner" and then
//                             "message:<text>" per message, or sends the
//                             words joined by spaces and prints "sent"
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
