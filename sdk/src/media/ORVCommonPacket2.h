#pragma once
// A packet that its writer fills through media_packet_properties, with its
// bytes from an array allocator:
//
//     auto packet = boost::make_shared<common_media_packet2_t<Allocator::DefaultByteAllocator>>();
//     packet->properties().set_data(bytes, n, orv_copy_buffer);   // copied with AllocBuffer

#include "media/ORVCommonPacket.h"
#include "orvane/errors.h"

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstdlib>

namespace orvane::Allocator {

struct DefaultBufferAllocator {
    // Throws errors::bad_alloc without memory.
    static void* Alloc(size_t size)
    {
        void* buffer = std::malloc(size);
        if (!buffer)
            BOOST_THROW_EXCEPTION(errors::bad_alloc());
        return buffer;
    }
    static void Free(void* buffer) { std::free(buffer); }
};

template <typename T, typename BufferAllocator>
struct DefaultArrayAllocator {
    static T* AllocBuffer(size_t count) { return static_cast<T*>(BufferAllocator::Alloc(count * sizeof(T))); }
    // Frees the array and nulls the caller's pointer.
    static void FreeBuffer(T** buffer)
    {
        BufferAllocator::Free(*buffer);
        *buffer = nullptr;
    }
};

using DefaultByteAllocator = DefaultArrayAllocator<uint8_t, DefaultBufferAllocator>;

} // namespace orvane::Allocator

namespace orvane::media {

template <typename ArrayAllocator>
class common_media_packet2_t : public media_packet {
public:
    common_media_packet2_t() : common_media_packet2_t(new common_media_packet2_impl) {}

    media_packet_properties& properties() { return *setter_; }

private:
    // The base owns `impl` before anything else can throw.
    explicit common_media_packet2_t(common_media_packet2_impl* impl)
        : media_packet(impl), setter_(boost::make_shared<common_media_packet2_impl::setter>(*impl))
    {
        impl->set_allocator(&ArrayAllocator::AllocBuffer, &ArrayAllocator::FreeBuffer);
        impl->final_construct();
    }

    boost::shared_ptr<media_packet_properties> setter_;
};

} // namespace orvane::media
