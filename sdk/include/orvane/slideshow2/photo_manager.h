#pragma once
// Opens photos on a pool of worker threads: each request reads one JPEG into
// a small rendition (gil_photo) and hands it to its callback on a worker.
//
// Settings keys: "hardware-concurrency" (worker count, read at construction;
// default the CPUs this process may use; 0 gives 1), and per request, merged
// over the manager's: "thumbnail-max-side-length" (longer side of the
// rendition, default 180) and "correct-orientation" ("1"/"0", default 1).

#include "orvane/slideshow2/photo.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace orvane {
class Controller;
class media_settings;
} // namespace orvane

namespace orvane::media::slideshow2 {

class photo_manager {
public:
    enum OpenResult : int {
        open_ok = 0,      // the callback's photo is set
        open_failed = 1,  // failed or cancelled; the photo is empty
    };
    // Selects the open_photo variants that return a controller.
    struct have_controller {};
    using callback = boost::function<void(OpenResult, boost::shared_ptr<photo>)>;

    // Throws boost::bad_lexical_cast when "hardware-concurrency" is not a number.
    static boost::shared_ptr<photo_manager> create(const boost::shared_ptr<media_settings>& settings);
    photo_manager();
    // Keeps the pointer (not a copy); may be empty.
    explicit photo_manager(boost::shared_ptr<media_settings> settings);
    // Drops queued requests without calling them; a running one finishes.
    ~photo_manager();
    photo_manager(const photo_manager&) = delete;
    photo_manager& operator=(const photo_manager&) = delete;

    // The callback is called once per request, on a worker thread, unless the
    // manager is destroyed before the request runs.
    void open_photo(const std::string& path, const callback& done);
    void open_photo(const std::string& path, const boost::shared_ptr<media_settings>& settings,
                    const callback& done);
    // Cancelling the controller abandons the request (result open_failed).
    boost::shared_ptr<Controller> open_photo(const std::string& path, const callback& done, have_controller);
    boost::shared_ptr<Controller> open_photo(const std::string& path,
                                             const boost::shared_ptr<media_settings>& settings,
                                             const callback& done, have_controller);

    // Requests posted and not yet finished.
    std::size_t queue_size() const;
    std::size_t threads_count() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

using photo_manager_ptr = boost::shared_ptr<photo_manager>;

} // namespace orvane::media::slideshow2
