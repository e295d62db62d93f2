#pragma once
// Which video frame belongs on screen at a clock time: the held frame stays
// while its time lasts; otherwise the next frame is read, and when it is
// over too, the stream skips from its own position over every frame that is
// already over to the one whose time holds the clock. A stream still making
// its next frame keeps the held one on screen: the player never waits for
// it, and asks no skip that would throw that frame away.
//
//     held at 1000 ms for 40 ms, the stream at 1040: clock 1039 keeps it,
//     1040 and 1079 read the frame at 1040, 1080 reads 1040 and 1080 and
//     shows 1080, 1161 reads 1040, skips 80 ms and shows 1160.
#include "orvane/media/media_source.h"

namespace Multimedia::Qml {

// Returns true when `frame` was replaced by a read from `stream` (the new
// frame is empty at the end of the stream). Without a held frame (a new
// source or a jump) the read waits for the stream, so that the first
// picture at a position is never skipped.
bool advanceFrame(orvane::media::video_data_timed_ptr& frame, orvane::media::video_source& stream, double clock);

} // namespace Multimedia::Qml
