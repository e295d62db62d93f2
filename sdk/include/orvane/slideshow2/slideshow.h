#pragma once
// The slideshow document: the ordered photo slides, the settings that fix
// frame size and timing, the soundtrack and the media source that renders it.
// Callers hold it as boost::shared_ptr<slideshow>; the renderer's factory builds one.
//
//     slide_ptr s = show->add_slide();
//     s->open_photo(path, {}, done, storedProperties);
//     show->apply_settings(media_settings::create<int>("frame-height", 720));

#include "orvane/interface_base.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>

namespace orvane {
class media_settings;
}
namespace orvane::media {
class av_source;
class audio_track;
} // namespace orvane::media

namespace orvane::media::slideshow2 {

class slide;
using slide_ptr = boost::shared_ptr<slide>;

class slideshow : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual boost::shared_ptr<av_source> get_slideshow_source() = 0;
        // A new empty slide placed before `index`; index == count appends.
        virtual slide_ptr insert_slide(std::size_t index) = 0;
        // Appends after every slide, also those beyond a slide limit.
        virtual slide_ptr add_slide() = 0;
        virtual void move_slide(std::size_t from, std::size_t to) = 0;
        virtual void remove_slide(std::size_t index) = 0;
        virtual slide_ptr get_slide(std::size_t index) = 0;
        // Slides taking part in the slideshow (a renderer may apply a limit).
        virtual std::size_t get_slides_count() const = 0;
        virtual std::size_t index_of(const slide_ptr& item) const = 0;
        virtual void clear() = 0;
        // Empty: silence.
        virtual void set_audio(boost::shared_ptr<audio_track> track) = 0;
        // Empty: nothing changes.
        virtual void apply_settings(boost::shared_ptr<media_settings> settings) = 0;
        virtual void output_enabled(bool enabled) = 0;
        // See slideshow::require_photos.
        virtual void require_photos(bool required) = 0;
        // Hooks the list and settings layers call after a change.
        virtual void on_change_timeline() = 0;
        virtual void on_change_video_format() = 0;
    };

    virtual ~slideshow();
    slideshow(const slideshow&) = delete;
    slideshow& operator=(const slideshow&) = delete;

    // The same source on every call.
    boost::shared_ptr<av_source> get_slideshow_source();
    // Appends at the end of the whole list.
    slide_ptr add_slide();
    slide_ptr insert_slide(std::size_t index);
    std::size_t get_slides_count() const;
    void move_slide(std::size_t from, std::size_t to);
    void remove_slide(std::size_t index);
    slide_ptr get_slide(std::size_t index);
    void set_audio(boost::shared_ptr<audio_track> track);
    std::size_t index_of(const slide_ptr& item) const;
    void clear();
    void apply_settings(boost::shared_ptr<media_settings> settings);
    void output_enabled(bool enabled);
    // While on (a render into a file), a frame that shows a slide whose photo
    // cannot be read fails with the renderer's unreadable-photo error, which
    // names the file: a video never holds a black slide in its place. While
    // off (the preview, and at first), such a frame keeps the picture of the
    // frame before it.
    void require_photos(bool required);

    Impl* get_impl() const { return impl_; }

protected:
    // Takes ownership.
    explicit slideshow(Impl* impl);

private:
    Impl* impl_;
};

using slideshow_ptr = boost::shared_ptr<slideshow>;

} // namespace orvane::media::slideshow2
