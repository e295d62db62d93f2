#pragma once
// Which video frame belongs on screen at a clock time: the held frame stays
// while its time lasts, otherwise the next one is read; a lag of more than
// two frame durations is made up with one skip instead of decoding every
// missed frame.
//
//     held at 1000 ms for 40 ms: clock 1039 keeps it, 1040 reads the next,
//     1081 skips 81 ms and then reads.
#include "orvane/media/media_source.h"

namespace Multimedia::Qml {

// Returns true when `frame` was replaced by a read from `stream` (the new
// frame is empty at the end of the stream).
bool advanceFrame(orvane::media::video_data_timed_ptr& frame, orvane::media::video_source& stream, double clock);

} // namespace Multimedia::Qml
