#pragma once
// How many processors this process may run on.

namespace orvane {

// The CPUs of this process's affinity mask (sched_getaffinity), so a process
// pinned by taskset or a container's cpuset sizes its pools to what it really
// gets; std::thread::hardware_concurrency counts the whole machine. At least 1.
unsigned available_cpu_count();

} // namespace orvane
