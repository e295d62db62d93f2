/*
 * Keeps the slideshow's slides in a vector guarded by one non-recursive mutex, with new slides
 * made by the factory given at construction. Each change checks its index, edits the vector under
 * the lock and notifies with the lock released, so a handler may call get_slide or the counts
 * without deadlocking.
 */
#include "ORVCommonSlideshowImpl.h"

#include "orvane/errors.h"
#include "orvane/orv_log.h"

#include <boost/throw_exception.hpp>

#include <algorithm>
#include <stdexcept>

namespace orvane::media::slideshow2 {

namespace {

// Called with the list lock held; the throw unwinds the scoped_lock.
[[noreturn]] void throw_invalid_index(const char* prefix, std::size_t index, std::size_t count)
{
    orv_log_record(orv_log_error, prefix, index, " (slides count: ", count, ")");
    BOOST_THROW_EXCEPTION(errors::failure("invalid index"));
}

} // namespace

common_slideshow_impl::common_slideshow_impl(slide_factory factory) : factory_(std::move(factory)) {}

slide_ptr common_slideshow_impl::insert_slide(std::size_t index)
{
    slide_ptr made;
    {
        boost::mutex::scoped_lock lock(mutex_);
        // An index equal to the count is allowed and appends.
        if (index > slides_.size())
            throw_invalid_index("[common_slideshow_impl::insert_slide] invalid index ", index, slides_.size());
        // The factory runs under the list lock, so it must not call back into this slideshow.
        made = factory_();
        slides_.insert(slides_.begin() + static_cast<std::ptrdiff_t>(index), made);
    }
    on_change_timeline();
    return made;
}

slide_ptr common_slideshow_impl::add_slide()
{
    slide_ptr made;
    {
        boost::mutex::scoped_lock lock(mutex_);
        made = factory_();
        slides_.push_back(made);
    }
    on_change_timeline();
    return made;
}

void common_slideshow_impl::move_slide(std::size_t from, std::size_t to)
{
    {
        boost::mutex::scoped_lock lock(mutex_);
        if (from >= slides_.size())
            throw_invalid_index("[common_slideshow_impl::move_slide] invalid index 'from' ", from, slides_.size());
        // Unchecked, `to` past the shortened list would insert out of range.
        if (to >= slides_.size())
            throw_invalid_index("[common_slideshow_impl::move_slide] invalid index 'to' ", to, slides_.size());
        // The slide is erased and then reinserted, so `to` indexes the shortened list. For
        // example, with [A,B,C,D], moving from 0 to 3 gives [B,C,D,A].
        slide_ptr moved = slides_[from];
        slides_.erase(slides_.begin() + static_cast<std::ptrdiff_t>(from));
        slides_.insert(slides_.begin() + static_cast<std::ptrdiff_t>(to), moved);
    }
    on_change_timeline();
}

void common_slideshow_impl::remove_slide(std::size_t index)
{
    slide_ptr removed;   // released after the lock: its destructor may take its own locks
    {
        boost::mutex::scoped_lock lock(mutex_);
        if (index >= slides_.size())
            throw_invalid_index("[common_slideshow_impl::remove_slide] invalid index ", index, slides_.size());
        removed = slides_[index];
        slides_.erase(slides_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    on_change_timeline();
}

slide_ptr common_slideshow_impl::get_slide(std::size_t index)
{
    boost::mutex::scoped_lock lock(mutex_);
    if (index >= slides_.size())
        throw_invalid_index("[common_slideshow_impl::get_slide] invalid index ", index, slides_.size());
    return slides_[index];
}

std::size_t common_slideshow_impl::get_slides_count() const { return get_all_slides_count(); }

std::size_t common_slideshow_impl::get_all_slides_count() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return slides_.size();
}

std::size_t common_slideshow_impl::index_of(const slide_ptr& item) const
{
    boost::mutex::scoped_lock lock(mutex_);
    // Compares shared pointers, so only the same slide object matches, not an equal one.
    const auto found = std::find(slides_.begin(), slides_.end(), item);
    if (found == slides_.end()) {
        orv_log_record(orv_log_error, "[common_slideshow_impl::index_of] slide not found ");
        BOOST_THROW_EXCEPTION(std::runtime_error("slide not found"));
    }
    return static_cast<std::size_t>(found - slides_.begin());
}

void common_slideshow_impl::clear()
{
    // The old slides are destroyed when removed goes out of scope, after the notification and
    // outside the lock, as in remove_slide.
    std::vector<slide_ptr> removed;
    {
        boost::mutex::scoped_lock lock(mutex_);
        removed.swap(slides_);
    }
    on_change_timeline();
}

} // namespace orvane::media::slideshow2
