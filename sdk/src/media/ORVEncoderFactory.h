#pragma once
// The encoder registries and their registrars. An encoder source of the SDK
// holds a static registrar, and ORVRegisterElements holds a second one;
// whichever runs first during static initialisation registers:
//
//     static register_encoder<ppm_encoder_impl, video_encoder_factory> registrar("ppm");
//
// The FFmpeg encoders, in the media library, are registered by
// ORVRegisterElements with creators that load it.
//
// The maps are written only during static initialisation (one thread) and
// only read afterwards, so create may be called from any thread.

#include "orvane/media/audio_encoder.h"
#include "orvane/media/video_encoder.h"

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace orvane::media {

template <typename Queue, typename QueueImpl, typename Settings>
class encoder_factory {
public:
    using impl_type = QueueImpl;
    using settings_ptr = boost::shared_ptr<const Settings>;
    using create_function = boost::function<QueueImpl*(const settings_ptr&)>;

    class concrete_encoder : public Queue {
    public:
        explicit concrete_encoder(QueueImpl* impl) : Queue(impl) {}
    };

    static encoder_factory& get()
    {
        encoder_factory* instance = instance_.load(std::memory_order_acquire);
        if (!instance) {
            static boost::mutex mutex;
            boost::lock_guard<boost::mutex> lock(mutex);
            instance = instance_.load(std::memory_order_relaxed);
            if (!instance) {
                // Never destroyed: registrars and late callers may outlive any order of static destruction.
                instance = new encoder_factory;
                instance_.store(instance, std::memory_order_release);
            }
        }
        return *instance;
    }

    // The first registration of a name wins.
    bool register_encoder(const std::string& name, create_function create)
    {
        return creators_.emplace(name, std::move(create)).second;
    }

    // Empty for an unregistered name; the encoder's constructor errors pass through.
    boost::shared_ptr<Queue> create(const std::string& name, const settings_ptr& settings) const
    {
        const auto found = creators_.find(name);
        if (found == creators_.end())
            return {};
        std::unique_ptr<QueueImpl> impl(found->second(settings));
        auto queue = boost::make_shared<concrete_encoder>(impl.get());
        impl.release();
        return queue;
    }

private:
    encoder_factory() = default;

    static std::atomic<encoder_factory*> instance_;
    std::map<std::string, create_function> creators_;
};

template <typename Queue, typename QueueImpl, typename Settings>
std::atomic<encoder_factory<Queue, QueueImpl, Settings>*> encoder_factory<Queue, QueueImpl, Settings>::instance_{
    nullptr};

using video_encoder_factory = encoder_factory<video_encoder_queue, video_encoder_queue::Impl, media_settings>;
using audio_encoder_factory = encoder_factory<audio_encoder_queue, audio_encoder_queue::Impl, media_settings>;

// One registry per queue kind for the whole process: the SDK library holds
// the instantiations.
extern template class encoder_factory<video_encoder_queue, video_encoder_queue::Impl, media_settings>;
extern template class encoder_factory<audio_encoder_queue, audio_encoder_queue::Impl, media_settings>;

template <typename EncoderImpl, typename Factory>
class register_encoder {
public:
    struct CreateImpl_ {
        static typename Factory::impl_type* create(const typename Factory::settings_ptr& settings)
        {
            return new EncoderImpl(settings);
        }
    };

    explicit register_encoder(const std::string& name)
    {
        if (class_registered_++ == 0)
            Factory::get().register_encoder(name, &CreateImpl_::create);
    }

private:
    static int class_registered_;
};

template <typename EncoderImpl, typename Factory>
int register_encoder<EncoderImpl, Factory>::class_registered_ = 0;

// The registered name of an encoder name "orvane/<name>[/...]". Throws
// errors::invalid_operation when the first piece is not "orvane" or there is
// no second piece.
std::string registered_encoder_name(const std::string& name);

} // namespace orvane::media
