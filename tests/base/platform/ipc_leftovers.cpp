// Clearing single-instance leftovers (see ipc_leftovers.h).
#include "ipc_leftovers.h"

#include <QDir>
#include <QFile>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

namespace framory::test {
namespace {

key_t keyOf(const QString& file)
{
    return ::ftok(QFile::encodeName(file).constData(), 'Q');
}

} // namespace

void removeIpcLeftovers(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("qipc_sharedmemory_*")}, QDir::Files)) {
        const QString block = dir.filePath(name);
        const int id = ::shmget(keyOf(block), 0, 0);
        shmid_ds status{};
        if (id >= 0 && ::shmctl(id, IPC_STAT, &status) == 0 && status.shm_nattch > 0)
            continue;   // somebody still uses it
        if (id >= 0)
            ::shmctl(id, IPC_RMID, nullptr);
        QFile::remove(block);
    }
    // A lock whose block is gone is left over (its block's last user removed
    // the block, but only the lock's maker removes the lock).
    for (const QString& name : dir.entryList({QStringLiteral("qipc_systemsem_*")}, QDir::Files)) {
        QString block = name;
        block.replace(QStringLiteral("qipc_systemsem_"), QStringLiteral("qipc_sharedmemory_"));
        if (dir.exists(block))
            continue;
        const QString lock = dir.filePath(name);
        const int id = ::semget(keyOf(lock), 1, 0);
        if (id >= 0)
            ::semctl(id, 0, IPC_RMID);
        QFile::remove(lock);
    }
}

} // namespace framory::test
