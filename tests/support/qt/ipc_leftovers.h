#pragma once
// Single-instance blocks that outlive their processes: a killed owner never
// removes its block, and System V keeps it until the machine stops (keys
// come from the inode of a key file, which a busy machine hands to the next
// new file at once). A test that starts programs in runtime folders of its
// own clears what is left there at its end.
#include <QString>

namespace framory::test {

// Removes the blocks whose key files ("instance-*.shm") are in `folder` and
// which no process is attached to, and their key files.
void removeIpcLeftovers(const QString& folder);

} // namespace framory::test
