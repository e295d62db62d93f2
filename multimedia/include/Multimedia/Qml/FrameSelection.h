#pragma once
// Which video frame belongs on screen at a clock time: the held frame stays
// while its time lasts; otherwise the frame whose time holds the clock is
// read, skipping from the stream's own position over every frame that is
// already over instead of decoding them. A stream still making its next
// frame keeps the held one on screen: the player never waits for it.
//
//     held at 1000 ms for 40 ms, the stream at 1040: clock 1039 keeps it,
//     1040 and 1079 read the frame at 1040, 1080 skips 40 ms and reads the
//     frame at 1080, 1161 skips 120 ms and reads the frame at 1160.
#include "orvane/media/media_source.h"

namespace Multimedia::Qml {

// Returns true when `frame` was replaced by a read from `stream` (the new
// frame is empty at the end of the stream). Without a held frame (a new
// source or a jump) the read waits for the stream, so that the first
// picture at a position is never skipped.
bool advanceFrame(orvane::media::video_data_timed_ptr& frame, orvane::media::video_source& stream, double clock);

} // namespace Multimedia::Qml
