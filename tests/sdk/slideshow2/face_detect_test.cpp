/*
 * Tests face detection at three levels: the face_detect class, the C result codes of the
 * orvane_facedetect functions, and the queued face_detect_processor with callbacks. The class is
 * checked against OpenCV's cascade classifier run by hand on the same 800-pixel grey image, and
 * its result must equal the centre of one of OpenCV's rectangles. The processor tests check that
 * every request gets exactly one callback, with found false and -1, -1 when anything fails. They
 * also check that cancelled requests, and requests dropped with their processor, never call back
 * and release their callbacks.
 */
#include "slideshow_fixtures.h"

#include "slideshow2/facedetect_api.h"

#include "orvane/controller.h"
#include "orvane/errors.h"
#include "orvane/image/face_detect.h"
#include "orvane/image/read_photo.h"

#include <gtest/gtest.h>
#include <opencv2/core/persistence.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <future>

namespace {

using namespace framory::test::slideshow;
using orvane::image::face_detect;
using orvane::image::face_detect_processor;
using orvane::image::image_transform;
using orvane::image::photo_desc;

// The -1 defaults match what the detector reports when no face is found.
struct Face {
    bool found = false;
    double x = -1, y = -1;
};

// OpenCV called directly on the same 800-pixel image: the centres of all
// rectangles, as fractions. (OpenCV collects candidates on several threads,
// so the order of the rectangles, and with it the first one, may vary.)
std::vector<Face> opencvReference(const std::string& path)
{
    orvane::image::gil::read_photo reader;
    reader.open(photo_desc(path, image_transform(image_transform::rotate::none, true)));
    boost::gil::rgb8_image_t image;
    reader.read_image(image, 800, 0);
    // The cv::Mat wraps the gil pixels without copying them, so the image must stay alive until
    // gray has been filled.
    cv::Mat rgb(static_cast<int>(image.height()), static_cast<int>(image.width()), CV_8UC3,
                &boost::gil::view(image)(0, 0));
    // The detector's own gray weights (0.3, 0.59, 0.11 in 14-bit fixed point):
    // cvtColor's differ slightly, enough to change which false positive
    // comes first.
    cv::Mat gray(rgb.rows, rgb.cols, CV_8UC1);
    for (int r = 0; r < rgb.rows; ++r)
        for (int c = 0; c < rgb.cols; ++c) {
            const cv::Vec3b p = rgb.at<cv::Vec3b>(r, c);
            // The weights add up to 16384, so white stays white: (16384 × 255 + 8192) >> 14 = 255.
            // The + 8192 rounds the result to the nearest value.
            gray.at<unsigned char>(r, c) = static_cast<unsigned char>((4915 * p[0] + 9667 * p[1] + 1802 * p[2] + 8192) >> 14);
        }
    cv::equalizeHist(gray, gray);
    cv::CascadeClassifier classifier(FRAMORY_FACE_CASCADE);
    std::vector<cv::Rect> faces;
    // Scale step 1.1, two neighbours and a 10 × 10 minimum. The rectangles found with these
    // parameters are the candidates our result must match.
    classifier.detectMultiScale(gray, faces, 1.1, 2, 0, cv::Size(10, 10));
    std::vector<Face> centres;
    for (const cv::Rect& r : faces)
        centres.push_back({true, (r.x + r.width * 0.5) / gray.cols, (r.y + r.height * 0.5) / gray.rows});
    return centres;
}

Face detectWith(face_detect& detector, const std::string& path, image_transform transform = {})
{
    Face f;
    f.found = detector.detect(photo_desc(path, transform), f.x, f.y);
    return f;
}

class FaceDetect : public testing::Test {
protected:
    framory::test::TempDir dir;
};

TEST_F(FaceDetect, FindsTheFaceWhereOpenCVDoes)
{
    face_detect detector(cascadeXml(), face_detect::open_xml);
    // Several people: the first rectangle the classifier reports is taken.
    const std::string twoFaces = dir.file("two.jpg");
    // Puts a photo with one person beside the Messi photo, scaled to 640 wide and padded to 640 ×
    // 480, because ffmpeg's hstack needs inputs of equal height.
    const auto made = framory::test::runProcess(
        {"ffmpeg", "-v", "error", "-y", "-i", std::string(samplesDir) + "basketball1.png", "-i", messiJpeg(),
         "-filter_complex", "[1]scale=640:-2,pad=640:480[m];[0][m]hstack", "-q:v", "2", twoFaces});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    for (const std::string& path : {messiJpeg(), basketballJpeg(dir), twoFaces}) {
        const Face ours = detectWith(detector, path);
        const std::vector<Face> reference = opencvReference(path);
        ASSERT_FALSE(reference.empty()) << path;
        EXPECT_TRUE(ours.found) << path;
        // A tolerance of 1e-9 means ours must be exactly one of OpenCV's rectangles, not merely
        // one nearby.
        EXPECT_TRUE(std::any_of(reference.begin(), reference.end(), [&](const Face& r) {
            return std::abs(r.x - ours.x) < 1e-9 && std::abs(r.y - ours.y) < 1e-9;
        })) << path << ": " << ours.x << ", " << ours.y << " is none of OpenCV's " << reference.size() << " faces";
    }
    // Messi's face: about 45 % across, a third down the photo.
    const Face messi = detectWith(detector, messiJpeg());
    EXPECT_NEAR(messi.x, 0.45, 0.03);
    EXPECT_NEAR(messi.y, 0.33, 0.03);
}

TEST_F(FaceDetect, ResultIsRelativeToTheStoredPhotoNotItsRotation)
{
    face_detect detector(FRAMORY_FACE_CASCADE, face_detect::open_file);
    const Face upright = detectWith(detector, messiJpeg());
    // Reading the photo rotated by 90 degrees must not change the coordinates.
    const Face turned = detectWith(detector, messiJpeg(), image_transform(image_transform::rotate::cw90, true));
    ASSERT_TRUE(upright.found);
    EXPECT_EQ(turned.found, upright.found);
    EXPECT_DOUBLE_EQ(turned.x, upright.x);
    EXPECT_DOUBLE_EQ(turned.y, upright.y);
}

TEST_F(FaceDetect, NoFaceAndBadCascades)
{
    face_detect detector(cascadeXml(), face_detect::open_xml);
    const Face none = detectWith(detector, plainJpeg(dir, 640, 480));
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);

    // A try block rather than EXPECT_THROW, so the message can be checked as well.
    try {
        face_detect missing(dir.file("none.xml"), face_detect::open_file);
        ADD_FAILURE() << "a missing cascade file was accepted";
    } catch (const orvane::errors::failure& e) {
        EXPECT_STREQ(e.what(), "can't open file");
    }
    // Unparsable cascade text is accepted when the detector is built, but it finds nothing. A
    // missing cascade file, by contrast, throws.
    face_detect junk("<not a cascade/>", face_detect::open_xml);
    EXPECT_FALSE(detectWith(junk, messiJpeg()).found);
    // A photo that cannot be read throws from detect, whereas the processor answers the same case
    // with "not found".
    EXPECT_THROW(detectWith(detector, dir.file("missing.jpg")), std::exception);
}

TEST(FaceDetectApi, ResultCodes)
{
    // Null arguments give -1.
    EXPECT_EQ(orvane_facedetect_create_context(nullptr, "x"), -1);
    EXPECT_EQ(orvane_facedetect_destroy_context(nullptr), -1);
    orvane_facedetect_context* context = nullptr;
    std::vector<unsigned char> flat(64 * 48, 128);
    double x = 5, y = 5;
    EXPECT_EQ(orvane_facedetect_routine(nullptr, flat.data(), 64, 48, &x, &y), -1);

    // An empty cascade storage is accepted when the context is created, but the routine then fails
    // with -4.
    ASSERT_EQ(orvane_facedetect_create_context(&context, "<opencv_storage></opencv_storage>"), 0);
    EXPECT_EQ(orvane_facedetect_routine(context, flat.data(), 64, 48, &x, &y), -4);
    EXPECT_EQ(orvane_facedetect_destroy_context(&context), 0);
    EXPECT_EQ(context, nullptr);
    // Destroying again after the pointer was set to null still returns 0.
    EXPECT_EQ(orvane_facedetect_destroy_context(&context), 0);

    const std::string xml = cascadeXml();
    ASSERT_EQ(orvane_facedetect_create_context(&context, xml.c_str()), 0);
    // A flat grey image gives -2 (no face) and leaves x and y as they were.
    EXPECT_EQ(orvane_facedetect_routine(context, flat.data(), 64, 48, &x, &y), -2);
    EXPECT_EQ(x, 5);
    // Null pixels or a zero width give -3.
    EXPECT_EQ(orvane_facedetect_routine(context, nullptr, 64, 48, &x, &y), -3);
    EXPECT_EQ(orvane_facedetect_routine(context, flat.data(), 0, 48, &x, &y), -3);
    orvane_facedetect_destroy_context(&context);
}

// One processor request's answer.
class Answer {
public:
    // The callback captures this, so the Answer must outlive the request it is given to.
    face_detect_processor::callback callback()
    {
        return [this](bool found, double x, double y) { done_.set_value({found, x, y}); };
    }
    // A promise hands out its future only once, so get may be called only once per Answer. The
    // wait is bounded by deadline, so a missing callback fails the test instead of hanging it.
    Face get()
    {
        auto future = done_.get_future();
        EXPECT_EQ(future.wait_for(deadline), std::future_status::ready);
        return future.get();
    }

private:
    std::promise<Face> done_;
};

TEST_F(FaceDetect, ProcessorAnswersEveryRequest)
{
    face_detect_processor processor;
    // detect refuses requests until init has been called.
    EXPECT_FALSE(processor.detect(photo_desc(messiJpeg()), [](bool, double, double) {}));   // before init
    processor.init(2, "", cascadeXml());
    Answer face, none, unreadable;
    EXPECT_TRUE(processor.detect(photo_desc(messiJpeg()), face.callback()));
    processor.detect(photo_desc(plainJpeg(dir, 320, 240)), none.callback());
    // A missing photo is answered with found false rather than an exception.
    processor.detect(photo_desc(dir.file("gone.jpg")), unreadable.callback());
    const Face f = face.get();
    EXPECT_TRUE(f.found);
    EXPECT_NEAR(f.x, 0.45, 0.03);
    for (Answer* a : {&none, &unreadable}) {
        const Face n = a->get();
        EXPECT_FALSE(n.found);
        EXPECT_EQ(n.x, -1);
        EXPECT_EQ(n.y, -1);
    }
    // A cascade file that cannot be read answers "not found" too.
    processor.init(1, dir.file("missing.xml"), "");
    Answer noCascade;
    processor.detect(photo_desc(messiJpeg()), noCascade.callback());
    EXPECT_FALSE(noCascade.get().found);
    processor.init(1, FRAMORY_FACE_CASCADE, "");
    Answer fromFile;
    processor.detect(photo_desc(messiJpeg()), fromFile.callback());
    EXPECT_TRUE(fromFile.get().found);
}

TEST_F(FaceDetect, CancelledAndNeverRunRequestsStaySilent)
{
    const std::string photo = plainJpeg(dir, 64, 48);
    Latch calls;
    // Each queued callback holds a copy of token, so waitReleased shows that the processor has
    // destroyed every callback it will never call.
    auto token = std::make_shared<int>(0);
    // Only the queued requests hold the token.
    auto count = [&calls, &token]() -> face_detect_processor::callback {
        return [&calls, token](bool, double, double) { calls.arrive(); };
    };
    {
        face_detect_processor idle;
        // With no workers the request is never run; destroying the processor drops it without
        // calling it.
        idle.init(0, "", cascadeXml());
        EXPECT_TRUE(idle.detect(photo_desc(photo), count()));
    }
    EXPECT_TRUE(waitReleased(token));
    EXPECT_EQ(calls.count(), 0);

    face_detect_processor processor;
    processor.init(1, "", cascadeXml());
    Gate gate;
    Latch busy;
    // This callback holds the only worker at the gate until gate.open, which keeps the next
    // request waiting in the queue.
    processor.detect(photo_desc(photo), [&](bool, double, double) {
        busy.arrive();
        gate.pass();
    });
    ASSERT_TRUE(busy.waitFor(1));   // the only worker is held: the next request waits in the queue
    auto control = processor.detect(photo_desc(photo), count());
    // Cancelled while still queued, so its callback must neither run nor be kept.
    control->cancel();
    gate.open();
    Answer after;
    processor.detect(photo_desc(photo), after.callback());
    after.get();   // the worker has passed the cancelled request
    EXPECT_TRUE(waitReleased(token));
    EXPECT_EQ(calls.count(), 0);
}

} // namespace
