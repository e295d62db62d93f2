#include "facedetect_api.h"

#include <opencv2/core/persistence.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <memory>
#include <new>
#include <string>
#include <vector>

struct orvane_facedetect_context {
    std::string xml;
    // Parsed on the first detection and kept: parsing the frontal-face cascade
    // costs about as much as a detection. Not shared between contexts, as a
    // classifier is not safe to use from two threads at once.
    std::unique_ptr<cv::CascadeClassifier> classifier;
};

namespace {

// The cascade from XML text in memory (OpenCV's new cascade format); null
// when the text holds none (OpenCV throws for text that is not XML at all).
std::unique_ptr<cv::CascadeClassifier> read_cascade(const std::string& xml)
{
    try {
        cv::FileStorage storage(xml, cv::FileStorage::READ | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_XML);
        if (!storage.isOpened())
            return nullptr;
        auto classifier = std::make_unique<cv::CascadeClassifier>();
        if (!classifier->read(storage.getFirstTopLevelNode()) || classifier->empty())
            return nullptr;
        return classifier;
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

} // namespace

int orvane_facedetect_create_context(orvane_facedetect_context** context, const char* cascadeXml)
{
    if (!context)
        return -1;
    try {
        *context = new orvane_facedetect_context{cascadeXml ? cascadeXml : "", nullptr};
    } catch (...) {
        return -3;
    }
    return 0;
}

int orvane_facedetect_destroy_context(orvane_facedetect_context** context)
{
    if (!context)
        return -1;
    delete *context;
    *context = nullptr;
    return 0;
}

int orvane_facedetect_routine(orvane_facedetect_context* context, unsigned char* gray, int width, int height,
                              double* x, double* y)
{
    if (!context)
        return -1;
    if (!gray || width <= 0 || height <= 0)
        return -3;
    try {
        cv::Mat image(height, width, CV_8UC1, gray);
        cv::equalizeHist(image, image);
        if (!context->classifier)
            context->classifier = read_cascade(context->xml);
        if (!context->classifier)
            return -4;
        std::vector<cv::Rect> faces;
        context->classifier->detectMultiScale(image, faces, 1.1, 2, 0, cv::Size(10, 10), cv::Size());
        if (faces.empty())
            return -2;
        const cv::Rect& first = faces.front();
        if (x)
            *x = (first.x + first.width * 0.5) / width;
        if (y)
            *y = (first.y + first.height * 0.5) / height;
        return 0;
    } catch (...) {
        return -3;
    }
}
