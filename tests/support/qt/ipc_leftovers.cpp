// Clearing single-instance leftovers (see ipc_leftovers.h).
#include "support/qt/ipc_leftovers.h"

#include <QDir>
#include <QFile>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace framory::test {

// The key comes from the key file's path and the byte 'Q'; a size and flags of 0 only look up an
// existing block, so a negative id means that no block is left.
void removeIpcLeftovers(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("instance-*.shm")}, QDir::Files)) {
        const QString block = dir.filePath(name);
        const int id = ::shmget(::ftok(QFile::encodeName(block).constData(), 'Q'), 0, 0);
        shmid_ds status{};
        if (id >= 0 && ::shmctl(id, IPC_STAT, &status) == 0 && status.shm_nattch > 0)
            continue;   // somebody still uses it
        // With no block found, only the stale key file goes.
        if (id >= 0)
            ::shmctl(id, IPC_RMID, nullptr);
        QFile::remove(block);
    }
}

} // namespace framory::test
