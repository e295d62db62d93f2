// face_detect: reads a photo at most 800 pixels on its longer side, makes it
// gray and runs the flat detection routine on it.
#include "orvane/image/face_detect.h"

#include "media/media_library.h"

#include "orvane/errors.h"
#include "orvane/file_utils.h"
#include "orvane/image/read_photo.h"
#include "orvane/orv_log.h"

#include <boost/throw_exception.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <vector>

namespace orvane::image {

namespace {

constexpr std::uint64_t detect_side = 800;   // faces under 10 × 10 px of this copy are not found

std::string read_cascade_file(const std::string& path)
{
    // Fails with errors::failure when the file cannot be opened. Otherwise the whole file comes
    // back as text for the detection context.
    const boost::shared_ptr<FILE> file = orv_fopen(path, "rb");
    if (!file) {
        orv_log_record(orv_log_error, "[face_detect::impl] can't open xml file ", path);
        BOOST_THROW_EXCEPTION(errors::failure("can't open file"));
    }
    const std::vector<unsigned char> bytes = readWholeFile(file.get());
    orv_log_record(orv_log_trace, "[face_detect::impl] read xml size: ", bytes.size());
    return std::string(bytes.begin(), bytes.end());
}

// Measures from construction. Wall time comes from steady_clock and CPU time from std::clock,
// which counts the whole process. With other threads busy, CPU time can exceed wall time.
class step_timer {
public:
    std::string elapsed() const
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
        const double cpu = static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC;
        std::ostringstream out;
        out << std::fixed << std::setprecision(6) << wall << "s wall, " << cpu << "s CPU";
        return out.str();
    }

private:
    std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
    std::clock_t cpu_ = std::clock();
};

} // namespace

class face_detect::Impl {
public:
    explicit Impl(const std::string& xml) : library_(media::the_media_library())
    {
        orvane_facedetect_context* made = nullptr;
        // Succeeds only if the call returns 0 and hands back a non-null context. context_ is set
        // only after that.
        if (library_.facedetect_create_context(&made, xml.c_str()) != 0 || !made) {
            orv_log_record(orv_log_error, "[face_detect::impl] create facedetect context failed");
            BOOST_THROW_EXCEPTION(errors::failure("can't create facedetect context"));
        }
        context_ = made;
    }
    ~Impl() { library_.facedetect_destroy_context(&context_); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool detect_rgb(const unsigned char* rgb, int width, int height, double& x, double& y)
    {
        const step_timer timer;
        // -1 is what callers get for "no face", whatever the routine leaves.
        x = y = -1;
        // A negative width or height counts as zero pixels, so nothing is converted.
        const std::size_t pixels = static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0);
        // gray_ only grows, so smaller photos reuse it. rgb must hold 3 packed bytes per pixel.
        // The three weights sum to 16384 = 1 << 14, so white stays white: (255·16384 + 8192) >> 14
        // = 255.
        if (gray_.size() < pixels)
            gray_.resize(pixels);
        // 0.3 R + 0.59 G + 0.11 B in 14-bit fixed point, rounded.
        for (std::size_t i = 0; i < pixels; ++i, rgb += 3)
            gray_[i] = static_cast<unsigned char>((4915 * rgb[0] + 9667 * rgb[1] + 1802 * rgb[2] + 8192) >> 14);
        // Only result 0 counts as found; any other result reports false.
        const bool found = library_.facedetect_routine(context_, gray_.data(), width, height, &x, &y) == 0;
        // The timing string is formatted only when orv_log_trace is non-empty.
        if (!orv_log_trace.empty())
            orv_log_record(orv_log_trace, "[face_detect::impl::detect] sz:", width, "x", height, " res: ", x, ", ", y,
                           " detected: ", found ? 1 : 0, " time: ", timer.elapsed());
        return found;
    }

private:
    const media::media_library& library_;
    orvane_facedetect_context* context_ = nullptr;
    std::vector<unsigned char> gray_;   // reused between calls
};

// In open_file mode `text` is a path whose contents are read first. Otherwise `text` is the
// cascade XML itself.
face_detect::face_detect(const std::string& text, OpenMode mode)
    : impl_(std::make_unique<Impl>(mode == open_file ? read_cascade_file(text) : text))
{
}

face_detect::~face_detect() = default;

bool face_detect::detect(const photo_desc& desc, double& x, double& y)
{
    // Set before reading, so a throw while reading leaves both at -1.
    x = y = -1;
    // The photo as stored, orientation corrected: the slide maps the result
    // through the user's rotation itself.
    photo_desc upright = desc;
    // Drops the user's rotation but keeps correct_orientation.
    upright.set_transform(image_transform(image_transform::rotate::none, desc.get_transform().correct_orientation));
    gil::read_photo reader;
    reader.open(upright);
    boost::gil::rgb8_image_t image;
    reader.read_image(image, detect_side, 0);
    const auto view = boost::gil::const_view(image);
    // An empty image passes a null pointer with width 0, so detect_rgb converts nothing.
    const unsigned char* pixels = image.width() > 0 ? reinterpret_cast<const unsigned char*>(&view(0, 0)) : nullptr;
    return detect_rgb(pixels, static_cast<int>(image.width()), static_cast<int>(image.height()), x, y);
}

bool face_detect::detect_rgb(const unsigned char* rgb, int width, int height, double& x, double& y)
{
    return impl_->detect_rgb(rgb, width, height, x, y);
}

} // namespace orvane::image
