#pragma once

namespace orvane {

// Seeds the C library's random generator with the current time. The
// application calls it once at start-up, before any other SDK call; FFmpeg
// and the encoder registries are set up before main by static objects.
void orvane_initialize();

} // namespace orvane
