#include "orvane/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvane {

void run_as_background_work() noexcept
{
    // Linux keeps a nice value per thread: `who` 0 is the calling thread,
    // the process id its main thread.
    errno = 0;
    const int process = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return;
    if (const int wanted = std::min(process + kBackgroundNice, 19); current < wanted)
        setpriority(PRIO_PROCESS, 0, wanted);
}

} // namespace orvane
