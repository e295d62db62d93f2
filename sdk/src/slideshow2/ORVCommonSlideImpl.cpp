/*
 * Keeps one slide's photo, its pan-and-zoom effects and its face result inside a shared state
 * object, which pending load and detection completions reach through weak pointers. Opening picks
 * random landscape and portrait effects, lets stored properties override them, creates the effects
 * and asks the photo manager to load. on_load_photo stores the photo, reapplies a stored rotation,
 * and either reuses a stored face or starts detection. get_ken_burns waits for the face when
 * detection is on and zooms on it; otherwise it picks an effect by the photo's shape.
 * get_properties writes the ids, the photo description and the face text in the layered form
 * read_properties reads.
 */
#include "ORVCommonSlideImpl.h"

#include "orvane/controller.h"
#include "orvane/errors.h"
#include "orvane/image/face_detect.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/ken_burns.h"
#include "orvane/slideshow2/photo.h"
#include "orvane/slideshow2/photo_manager.h"
#include "orvane/slideshow2/slide_properties.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>
#include <boost/weak_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace orvane::media::slideshow2 {

namespace {

using rotate_type = image::image_transform::rotate::type;

// Scale passed to create_zoom_face for every face-centred effect.
constexpr double face_zoom_scale = 1.1;
// Longest single wait in wait_for_face_detect. The loop rechecks its exits after each wait because
// some changes send no notification: a detection that could not start, or face detection being
// switched off.
constexpr std::chrono::milliseconds face_poll{50};

} // namespace

// Everything a slide knows, shared with its pending completions through weak
// references. Locks, never nested except face → progress:
//   photo lock:    the photo, the effect ids and effect objects;
//   face lock (A): the face description and the facedetect text;
//   progress lock (B): the detection-in-progress flag and its controller.
class common_slide_impl::state : public boost::enable_shared_from_this<state> {
public:
    // context_ may be null, and every use checks it first.
    explicit state(slideshow_context_ptr context) : context_(std::move(context)) {}

    // Returns the photo manager's controller for the load. With no photo manager it calls done
    // with open_no_photo_manager and returns an empty controller.
    boost::shared_ptr<Controller> open_photo(const std::string& path, const boost::shared_ptr<media_settings>& settings,
                                             const slide::open_callback& done, const std::string& properties)
    {
        if (!context_ || !context_->photos) {
            done(slide::open_no_photo_manager);
            return {};
        }
        ken_burns_desc choice;
        choice.landscape = ken_burns::get_random_ken_burns(ken_burns::landscape);
        choice.portrait = ken_burns::get_random_ken_burns(ken_burns::portrait);
        {
            std::lock_guard<std::mutex> lock(face_mutex_);
            // Without stored properties, the slide's current face text is carried over, and
            // on_load_photo then reuses it instead of detecting again.
            choice.facedetect = choice_facedetect_;
        }
        image::photo_desc stored;
        if (!properties.empty())
            read_properties(properties, choice, stored);

        // An unknown id throws "effect not found" here, before anything changes.
        auto landscape = ken_burns::create(choice.landscape);
        auto portrait = ken_burns::create(choice.portrait);
        auto still = ken_burns::create("static");
        {
            // Ids and effects change together under one lock, so get_properties never saves ids
            // that differ from the effects in use.
            std::lock_guard<std::mutex> lock(photo_mutex_);
            landscape_id_ = choice.landscape;
            portrait_id_ = choice.portrait;
            landscape_ = landscape;
            portrait_ = portrait;
            static_ = still;
        }
        {
            std::lock_guard<std::mutex> lock(face_mutex_);
            choice_facedetect_ = choice.facedetect;
        }

        // Only a weak pointer goes into the completion, so a pending load does not keep the
        // slide's state alive.
        boost::weak_ptr<state> weak = shared_from_this();
        return context_->photos->open_photo(
            path, settings,
            [weak, stored, done](photo_manager::OpenResult result, photo_ptr opened) {
                if (auto self = weak.lock())
                    self->on_load_photo(stored, done, result, opened);
                else
                    done(slide::open_failed);   // the slide went away while its photo loaded
            },
            photo_manager::have_controller());
    }

    // Returns empty when no photo is loaded. The ids and photo description are read under the
    // photo lock and the face text under the face lock, never both at once. Each part is
    // serialized into a string, and those strings into slide_properties_t; read_properties undoes
    // this nesting.
    std::string get_properties() const
    {
        ken_burns_desc choice;
        image::photo_desc desc;
        {
            std::lock_guard<std::mutex> lock(photo_mutex_);
            if (!photo_) {
                orv_log_record(orv_log_warning, "[common_slide_impl::get_properties] : empty photo");
                return {};
            }
            choice.landscape = landscape_id_;
            choice.portrait = portrait_id_;
            desc = photo_->get_photo_desc();
        }
        {
            std::lock_guard<std::mutex> lock(face_mutex_);
            choice.facedetect = choice_facedetect_;
        }
        slide_properties_t properties;
        properties.ken_burns = serialize_impl(choice);
        properties.photo_properties = image::serialize_impl(desc);
        return serialize_impl(properties);
    }

    void rotate(rotate_type step)
    {
        std::lock_guard<std::mutex> lock(photo_mutex_);
        if (photo_ && photo_->get_impl())
            photo_->get_impl()->rotate(step);
    }

    // Returns null before a photo is loaded. Throws errors::unexpected when the photo has no
    // implementation.
    video_data_ptr thumbnail() const
    {
        std::lock_guard<std::mutex> lock(photo_mutex_);
        if (!photo_)
            return {};
        if (!photo_->get_impl()) {
            orv_log_record(orv_log_error, "[common_slide_impl::thumbnail] : impl == NULL");
            BOOST_THROW_EXCEPTION(errors::unexpected());
        }
        return photo_->get_impl()->get_video_data();
    }

    photo_ptr get_photo() const
    {
        std::lock_guard<std::mutex> lock(photo_mutex_);
        return photo_;
    }

    // The photo lock is released before the face wait, because wait_for_face_detect may call
    // face_detect, whose get_photo takes the same non-recursive mutex. The photo is rechecked
    // after each reacquire, since it may have changed meanwhile.
    ken_burns* get_ken_burns()
    {
        {
            std::lock_guard<std::mutex> lock(photo_mutex_);
            if (!photo_ || !photo_->get_impl())
                return nullptr;
            // With Ken Burns switched off, the static effect is used even when a face is known.
            if (is_ken_burns_off())
                return hand_out(static_);
        }
        if (is_face_detect_enabled()) {
            wait_for_face_detect();
            image::face_description face = get_face_description();
            // detected means a result arrived, and found means the result contains a face. Without
            // a face, the shape rule below applies.
            if (face.detected && face.found) {
                std::lock_guard<std::mutex> lock(photo_mutex_);
                if (!photo_ || !photo_->get_impl())
                    return nullptr;
                // correct_point adjusts the face point for the photo's rotation before the effect
                // is built.
                image::image_transform::rotate::correct_point(photo_->get_photo_desc().get_transform().rotation,
                                                              face.x, face.y);
                // zoom_type 1, which on_face_detected sets for about one photo in four, zooms out;
                // 0 zooms in.
                const auto zoom = face.zoom_type != 0 ? ken_burns::zoom_out : ken_burns::zoom_in;
                return hand_out(ken_burns::create_zoom_face(face.x, face.y, zoom, face_zoom_scale));
            }
        }
        std::lock_guard<std::mutex> lock(photo_mutex_);
        if (!photo_ || !photo_->get_impl())
            return nullptr;
        const photo::Impl* impl = photo_->get_impl();
        // Portrait only when the photo is strictly taller than wide, so a square photo gets the
        // landscape effect.
        return hand_out(impl->width() < impl->height() ? portrait_ : landscape_);
    }

    // The test-and-set of in_progress_ under the progress lock lets at most one detection start;
    // concurrent callers return at once.
    void face_detect()
    {
        {
            std::lock_guard<std::mutex> lock(progress_mutex_);
            if (in_progress_)
                return;
            in_progress_ = true;
        }
        const photo_ptr current = get_photo();
        boost::shared_ptr<Controller> control;
        if (context_ && context_->face_detector && current) {
            boost::weak_ptr<state> weak = shared_from_this();
            control = context_->face_detector->detect(current->get_photo_desc(), [weak](bool found, double x, double y) {
                if (auto self = weak.lock())
                    self->on_face_detected(found, x, y);
            });
        }
        std::lock_guard<std::mutex> lock(progress_mutex_);
        if (control) {
            // The result may already be in: then the flag is clear and stays so.
            face_control_ = control;
            return;
        }
        // No processor (or one not started): nothing would ever answer.
        orv_log_record(orv_log_warning, "[common_slide_impl::face_detect] skip face detect");
        in_progress_ = false;
    }

    // The face lock is held across the whole loop, and the progress flag is read inside it, the
    // same face-then-progress order on_face_detected uses. wait_for releases the face lock while
    // it sleeps, so the result can be delivered.
    void wait_for_face_detect()
    {
        // Nothing is started when a result is known or a detection is running. A race here is
        // harmless, because face_detect itself refuses a second start.
        if (!is_face_detect_in_progress() && !is_face_deteced() && is_face_detect_enabled())
            face_detect();
        std::unique_lock<std::mutex> lock(face_mutex_);
        for (;;) {
            if (face_.detected)
                return;
            if (!is_face_detect_enabled())
                return;
            // Nothing in flight and nothing known: no answer is coming.
            if (!is_face_detect_in_progress())
                return;
            face_known_.wait_for(lock, face_poll);
        }
    }

    // The progress flag is cleared while the face lock is held. A waiter that sees the flag clear
    // therefore also sees the face recorded, and never returns early without it.
    void on_face_detected(bool found, double x, double y)
    {
        std::lock_guard<std::mutex> lock(face_mutex_);
        {
            std::lock_guard<std::mutex> progress(progress_mutex_);
            in_progress_ = false;
        }
        orv_log_record(orv_log_trace, "[on_face_detected] : found: ", found);
        if (found)
            orv_log_record(orv_log_trace, "[on_face_detected] : x: ", x, " y: ", y);
        face_.detected = 1;
        face_.found = found ? 1 : 0;
        face_.x = x;
        face_.y = y;
        face_.zoom_type = (std::rand() & 3) == 0 ? 1 : 0;   // one photo in four zooms out of the face
        // The serialized result is what get_properties saves and what on_load_photo reuses after a
        // reopen.
        choice_facedetect_ = face_.serialize();
        orv_log_record(orv_log_trace, "[on_face_detected] : face detect id: ", choice_facedetect_);
        face_known_.notify_all();
    }

    bool is_face_detect_in_progress() const
    {
        std::lock_guard<std::mutex> lock(progress_mutex_);
        return in_progress_;
    }

    bool is_face_deteced() const
    {
        std::lock_guard<std::mutex> lock(face_mutex_);
        return face_.detected != 0;
    }

    bool is_face_detect_enabled() const { return context_ && context_->settings && context_->settings->face_detect; }
    bool is_ken_burns_off() const { return context_ && context_->settings && !context_->settings->ken_burns; }

    image::face_description get_face_description() const
    {
        std::lock_guard<std::mutex> lock(face_mutex_);
        return face_;
    }

    // The controller is moved out under the lock and cancelled after the lock is released; a
    // repeated call finds it empty.
    void cancel_face_detect()
    {
        boost::shared_ptr<Controller> control;
        {
            std::lock_guard<std::mutex> lock(progress_mutex_);
            control.swap(face_control_);
        }
        if (control)
            control->cancel();
    }

private:
    // A damaged layer is logged and skipped; the slide goes on with the random
    // ids, no stored rotation, or a new face detection.
    static void read_properties(const std::string& text, ken_burns_desc& choice, image::photo_desc& stored)
    {
        slide_properties_t properties;
        if (!deserialize_impl(text, properties)) {
            orv_log_record(orv_log_warning, "[open_photo] deserialize slide properties error");
            return;
        }
        if (!deserialize_impl(properties.ken_burns, choice))
            orv_log_record(orv_log_warning, "[open_photo] deserialize ken burns error");
        if (!image::deserialize_impl(properties.photo_properties, stored)) {
            orv_log_record(orv_log_warning, "[open_photo] deserialize photo desc error");
            // A photo description that fails to read is reset to the default, so no partial
            // rotation is applied.
            stored = image::photo_desc();
        }
    }

    // Holds no lock on entry. rotate and face_detect take their own locks, so each earlier lock is
    // released before they are called.
    void on_load_photo(const image::photo_desc& stored, const slide::open_callback& done,
                       photo_manager::OpenResult result, const photo_ptr& opened)
    {
        if (result != photo_manager::open_ok || !opened) {
            done(slide::open_failed);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(photo_mutex_);
            photo_ = opened;
        }
        // Only the stored rotation is taken: the path is the one opened, the
        // orientation correction the load settings'.
        const rotate_type rotation = stored.get_transform().rotation;
        if (rotation != image::image_transform::rotate::none)
            rotate(rotation);

        image::face_description read;
        {
            std::lock_guard<std::mutex> lock(face_mutex_);
            // read comes from the text open_photo stored: either the saved properties' face or the
            // slide's previous one.
            read.deserialize(choice_facedetect_);
            if (read.detected || !is_face_detect_enabled())
                face_ = read;   // a stored result is reused, detection does not run again
        }
        // Called after the face lock is released, which keeps face-then-progress as the only lock
        // nesting.
        if (!read.detected && is_face_detect_enabled())
            face_detect();
        done(slide::open_ok);
    }

    // Keeps the effect alive until the next call, so the caller's raw pointer
    // stays valid even if the slide is reopened meanwhile. Photo lock held.
    ken_burns* hand_out(const ken_burns_ptr& effect)
    {
        handed_out_ = effect;
        return effect.get();
    }

    const slideshow_context_ptr context_;

    mutable std::mutex photo_mutex_;
    photo_ptr photo_;
    std::string landscape_id_;
    std::string portrait_id_;
    ken_burns_ptr landscape_;
    ken_burns_ptr portrait_;
    ken_burns_ptr static_;
    // The last effect returned by get_ken_burns; replacing it may destroy the previous one.
    ken_burns_ptr handed_out_;

    mutable std::mutex face_mutex_;
    image::face_description face_;
    std::string choice_facedetect_;
    std::condition_variable face_known_;

    mutable std::mutex progress_mutex_;
    // Set while a detection runs; cleared by its result, or when none could start.
    bool in_progress_ = false;
    boost::shared_ptr<Controller> face_control_;
};

// make_shared makes a shared_ptr own the state from the start, which shared_from_this in
// open_photo and face_detect requires.
common_slide_impl::common_slide_impl(slideshow_context_ptr context)
    : state_(boost::make_shared<state>(std::move(context)))
{
}

// Cancels any detection in flight. A completion that has already locked the weak pointer keeps the
// state alive until it returns.
common_slide_impl::~common_slide_impl() { state_->cancel_face_detect(); }

boost::shared_ptr<Controller> common_slide_impl::open_photo(const std::string& path,
                                                            const boost::shared_ptr<media_settings>& settings,
                                                            const slide::open_callback& done,
                                                            const std::string& properties)
{
    return state_->open_photo(path, settings, done, properties);
}

std::string common_slide_impl::get_properties() const { return state_->get_properties(); }
void common_slide_impl::rotate(rotate_type step) { state_->rotate(step); }
video_data_ptr common_slide_impl::thumbnail() const { return state_->thumbnail(); }
ken_burns* common_slide_impl::get_ken_burns() { return state_->get_ken_burns(); }
boost::shared_ptr<photo> common_slide_impl::get_photo() const { return state_->get_photo(); }
void common_slide_impl::face_detect() { state_->face_detect(); }
void common_slide_impl::wait_for_face_detect() { state_->wait_for_face_detect(); }
bool common_slide_impl::is_face_detect_in_progress() const { return state_->is_face_detect_in_progress(); }
bool common_slide_impl::is_face_deteced() const { return state_->is_face_deteced(); }
bool common_slide_impl::is_face_detect_enabled() const { return state_->is_face_detect_enabled(); }
bool common_slide_impl::is_ken_burns_off() const { return state_->is_ken_burns_off(); }
image::face_description common_slide_impl::get_face_description() const { return state_->get_face_description(); }

common_slide::common_slide(slideshow_context_ptr context) : slide(new common_slide_impl(std::move(context))) {}

} // namespace orvane::media::slideshow2
