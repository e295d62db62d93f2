#pragma once
// Photo work ahead of its need (opening photos, searching faces, decoding the
// next slide's photo) yields the processor to the sound, the interface and the
// frames due next: each thread that does it starts with
// run_as_background_work(). A frame and the photo it waits for are made at
// the priority of the thread that asks for them.

namespace orvane {

// How much lower than the process's own priority background work runs (a nice
// value). Enough to yield to the sound and the interface; more would starve
// the preview's pictures beside another busy program (at 10, a 1080-line
// preview showed a tenth of its frames next to a CPU hog).
inline constexpr int kBackgroundNice = 3;

// Lowers the calling thread's priority to kBackgroundNice below the
// process's (the main thread's), up to the lowest there is; never raises it.
// Raising a thread's nice value needs no privileges; threads it starts
// inherit it. A failure leaves the priority as it was.
void run_as_background_work() noexcept;

} // namespace orvane
