/*
 * Opens photos on a pool of worker threads and reports each outcome through the caller's callback.
 * Each queued request is counted in a request_books shared with its job. On a pool thread the job
 * is checked for cancel, gets settings built from the manager's own with the request's applied,
 * and is opened as a gil_photo and rendered to a thumbnail. A request with a controller is checked
 * for cancel both before and after the open. queue_size counts requests queued or running, and the
 * count drops before the callback runs.
 */
#include "orvane/slideshow2/photo_manager.h"

#include "settings_values.h"
#include "worker_pool.h"

#include "orvane/controller.h"
#include "orvane/cpu_count.h"
#include "orvane/media/media_settings.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/settings_keys.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <mutex>

namespace orvane::media::slideshow2 {

namespace {

// What a request needs after the manager may be gone: jobs hold it.
struct request_books {
    explicit request_books(boost::shared_ptr<media_settings> s) : settings(std::move(s)) {}

    // Counted in queue before the job is posted, so a job that ends at once never takes the count
    // below zero.
    void add()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++open;
    }
    // Every path of run_request calls this once before reporting, so queue_size no longer counts a
    // request by the time its callback runs.
    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        --open;
    }

    const boost::shared_ptr<media_settings> settings;
    mutable std::mutex mutex;
    std::size_t open = 0;
};

// A throwing callback is logged and swallowed, so the exception never leaves the pool's job.
void report(const photo_manager::callback& done, photo_manager::OpenResult result, const photo_ptr& opened)
{
    try {
        done(result, opened);
    } catch (...) {
        orv_log_record(orv_log_error, "[photo_manager] open callback failed: ",
                       boost::current_exception_diagnostic_information());
    }
}

// Thumbnail side defaults to 180 and orientation correction to on; a malformed value throws
// boost::bad_lexical_cast, which run_request reports as open_failed.
photo_ptr open_and_render(const std::string& path, const media_settings& settings)
{
    const unsigned long size = read_count(settings, keys::kThumbnailMaxSideLength, 180);
    const bool correct = read_flag(settings, keys::kCorrectOrientation, true);
    auto opened = boost::make_shared<gil_photo>(path, correct);
    opened->get_impl()->render(size, 1.0, 0);
    return opened;
}

void run_request(const std::shared_ptr<request_books>& books, const std::string& path,
                 const boost::shared_ptr<media_settings>& request, const photo_manager::callback& done,
                 const boost::shared_ptr<Controller::Impl>& control)
{
    if (control && control->isCancel()) {
        books->finish();
        report(done, photo_manager::open_failed, {});
        return;
    }
    photo_ptr opened;
    try {
        auto merged = media_settings::create(books->settings);
        merged->apply_from(request);
        opened = open_and_render(path, *merged);
    } catch (...) {
        books->finish();
        report(done, photo_manager::open_failed, {});
        return;
    }
    books->finish();
    // Checked again after the open: a photo finished while a cancel was requested is dropped and
    // reported as open_failed.
    if (control && control->isCancel())
        report(done, photo_manager::open_failed, {});
    else
        report(done, photo_manager::open_ok, opened);
}

} // namespace

class photo_manager::Impl {
public:
    // Thread count is kHardwareConcurrency or, when absent, the available CPU count, never below
    // one: a value of 0 still gives one thread.
    explicit Impl(boost::shared_ptr<media_settings> settings)
        : books_(std::make_shared<request_books>(settings)),
          pool_(std::max(1ul, read_count(*media_settings::create(settings), keys::kHardwareConcurrency,
                                         available_cpu_count())))
    {
    }

    boost::shared_ptr<Controller::Impl> queue(const std::string& path, const boost::shared_ptr<media_settings>& request,
                                              const callback& done, bool controlled)
    {
        books_->add();
        boost::shared_ptr<Controller::Impl> control = controlled ? Controller::Impl::create() : nullptr;
        // The job holds its own reference to the books, so the count and settings outlive the
        // manager while jobs remain.
        pool_.post([books = books_, path, request, done, control] { run_request(books, path, request, done, control); });
        return control;
    }

    std::size_t queue_size() const
    {
        std::lock_guard<std::mutex> lock(books_->mutex);
        return books_->open;
    }

    std::size_t threads_count() const { return pool_.threads_count(); }

private:
    std::shared_ptr<request_books> books_;
    worker_pool pool_;   // last: joined before the books go
};

boost::shared_ptr<photo_manager> photo_manager::create(const boost::shared_ptr<media_settings>& settings)
{
    return boost::make_shared<photo_manager>(settings);
}

photo_manager::photo_manager() : photo_manager(nullptr) {}

photo_manager::photo_manager(boost::shared_ptr<media_settings> settings)
    : impl_(std::make_unique<Impl>(std::move(settings)))
{
}

photo_manager::~photo_manager() = default;

void photo_manager::open_photo(const std::string& path, const callback& done) { impl_->queue(path, nullptr, done, false); }

void photo_manager::open_photo(const std::string& path, const boost::shared_ptr<media_settings>& settings,
                               const callback& done)
{
    impl_->queue(path, settings, done, false);
}

// Only these overloads create a controller; the others pass a null one and discard it.
boost::shared_ptr<Controller> photo_manager::open_photo(const std::string& path, const callback& done, have_controller)
{
    return Controller::create(impl_->queue(path, nullptr, done, true));
}

boost::shared_ptr<Controller> photo_manager::open_photo(const std::string& path,
                                                        const boost::shared_ptr<media_settings>& settings,
                                                        const callback& done, have_controller)
{
    return Controller::create(impl_->queue(path, settings, done, true));
}

std::size_t photo_manager::queue_size() const { return impl_->queue_size(); }

std::size_t photo_manager::threads_count() const { return impl_->threads_count(); }

} // namespace orvane::media::slideshow2
