#pragma once
// common_slideshow_impl: the slideshow's slide list. Every change sends one
// on_change_timeline after the list lock is released; a bad index is logged
// and throws errors::failure "invalid index", leaving the list unchanged.

#include "orvane/slideshow2/slideshow.h"

#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>

#include <vector>

namespace orvane::media::slideshow2 {

class common_slideshow_impl : public slideshow::Impl {
public:
    using slide_factory = boost::function<slide_ptr()>;

    explicit common_slideshow_impl(slide_factory factory);

    slide_ptr insert_slide(std::size_t index) override;
    slide_ptr add_slide() override;
    // Both indices must be below the count.
    void move_slide(std::size_t from, std::size_t to) override;
    void remove_slide(std::size_t index) override;
    slide_ptr get_slide(std::size_t index) override;
    // The whole list; a renderer that limits the slides overrides it.
    std::size_t get_slides_count() const override;
    // Throws std::runtime_error "slide not found".
    std::size_t index_of(const slide_ptr& item) const override;
    void clear() override;

    // The whole list's count, whatever limit get_slides_count applies.
    std::size_t get_all_slides_count() const;

private:
    std::vector<slide_ptr> slides_;
    slide_factory factory_;
    mutable boost::mutex mutex_;
};

} // namespace orvane::media::slideshow2
