// face_detect_processor: detection requests on a pool of their own.
#include "orvane/image/face_detect.h"

#include "worker_pool.h"

#include "orvane/controller.h"
#include "orvane/orv_log.h"

#include <boost/exception/diagnostic_information.hpp>

#include <mutex>
#include <vector>

namespace orvane::image {

namespace {

// The cascade sources and the detectors that finished requests left behind:
// a worker takes one (or builds one) per request, so each detector, with its
// parsed cascade, serves one request at a time.
class detector_shelf {
public:
    detector_shelf(std::string file, std::string xml) : file_(std::move(file)), xml_(std::move(xml)) {}

    std::unique_ptr<face_detect> take()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!idle_.empty()) {
                std::unique_ptr<face_detect> detector = std::move(idle_.back());
                idle_.pop_back();
                return detector;
            }
        }
        return xml_.empty() ? std::make_unique<face_detect>(file_, face_detect::open_file)
                            : std::make_unique<face_detect>(xml_, face_detect::open_xml);
    }

    void put_back(std::unique_ptr<face_detect> detector)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(std::move(detector));
    }

private:
    const std::string file_;
    const std::string xml_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<face_detect>> idle_;
};

// Any failure reports "not found": a slide waiting for its face must not wait
// forever. Only a cancelled request stays silent.
void run_request(detector_shelf& shelf, const photo_desc& desc, const face_detect_processor::callback& done,
                 const boost::shared_ptr<Controller::Impl>& control)
{
    if (control->isCancel())
        return;
    double x = -1, y = -1;
    bool found = false;
    try {
        std::unique_ptr<face_detect> detector = shelf.take();
        found = detector->detect(desc, x, y);
        shelf.put_back(std::move(detector));
    } catch (...) {
        orv_log_record(orv_log_warning, "[face_detect_processor] detection failed on ", desc.get_url(), ": ",
                       boost::current_exception_diagnostic_information());
        found = false;
        x = y = -1;
    }
    if (control->isCancel())
        return;
    try {
        done(found, x, y);
    } catch (...) {
        orv_log_record(orv_log_error, "[face_detect_processor] callback failed: ",
                       boost::current_exception_diagnostic_information());
    }
}

} // namespace

class face_detect_processor::Impl {
public:
    Impl(unsigned long threads, const std::string& file, const std::string& xml)
        : shelf_(std::make_shared<detector_shelf>(file, xml)), pool_(threads)
    {
    }

    boost::shared_ptr<Controller> detect(const photo_desc& desc, const callback& done)
    {
        auto control = Controller::Impl::create();
        pool_.post([shelf = shelf_, desc, done, control] { run_request(*shelf, desc, done, control); });
        return Controller::create(control);
    }

private:
    std::shared_ptr<detector_shelf> shelf_;
    media::slideshow2::worker_pool pool_;   // last: joined before the shelf goes
};

face_detect_processor::face_detect_processor() = default;

face_detect_processor::~face_detect_processor() = default;

void face_detect_processor::init(unsigned long threads, const std::string& cascadeFile, const std::string& cascadeXml)
{
    auto started = std::make_shared<Impl>(threads, cascadeFile, cascadeXml);
    std::shared_ptr<Impl> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous = std::exchange(impl_, started);
    }
    // `previous` stops here, outside the lock: its running request finishes.
}

boost::shared_ptr<Controller> face_detect_processor::detect(const photo_desc& desc, const callback& done)
{
    std::shared_ptr<Impl> current;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current = impl_;
    }
    if (!current)
        return {};
    return current->detect(desc, done);
}

} // namespace orvane::image
