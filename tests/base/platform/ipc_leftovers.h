#pragma once
// Single-instance blocks that outlive their processes: a killed owner never
// removes its block, and System V keys come from the inode of a key file,
// which a busy machine hands to the next new file at once. The test program
// keeps its runtime folders to itself and clears what is left there at the
// end.
#include <QString>

namespace framory::test {

// Removes the blocks whose key files ("instance-*.shm") are in `folder` and
// which no process is attached to, and their key files.
void removeIpcLeftovers(const QString& folder);

} // namespace framory::test
