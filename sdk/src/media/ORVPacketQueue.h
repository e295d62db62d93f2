#pragma once
// The first-in, first-out queue in which an encoder keeps its packets until
// receive_packet takes them.

#include "orvane/media/media_packet.h"

#include <deque>

namespace orvane::media {

class packet_queue {
public:
    void push(media_packet_ptr packet) { packets_.push_back(std::move(packet)); }
    // The oldest packet; empty when none is queued.
    media_packet_ptr pop()
    {
        if (packets_.empty())
            return {};
        media_packet_ptr packet = std::move(packets_.front());
        packets_.pop_front();
        return packet;
    }

private:
    std::deque<media_packet_ptr> packets_;
};

} // namespace orvane::media
