#pragma once
// Single-instance blocks that outlive their processes: Qt removes a block's
// semaphore only in the process that made it (a killed owner never does),
// and its System V keys come from the inode of a key file, which a busy
// machine hands to the next new file at once. The test program keeps its key
// files in a folder of its own and clears what is left there at the end.
#include <QString>

namespace framory::test {

// Removes the blocks and semaphores whose key files are in `folder` and
// which no process is attached to, and the key files.
void removeIpcLeftovers(const QString& folder);

} // namespace framory::test
