#pragma once

namespace orvane {

// Seeds the C library's random generator with the current time and keeps
// the heap in one arena for all threads. The application calls it once at
// start-up, before any other SDK call and before it starts threads; FFmpeg
// and the encoder registries are set up before main by static objects.
void orvane_initialize();

} // namespace orvane
