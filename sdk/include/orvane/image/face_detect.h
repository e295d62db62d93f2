#pragma once
// Finds one face in a photo with OpenCV's haar cascade, and runs such
// requests asynchronously on a small pool.
//
//     face_detect_processor faces;
//     faces.init(2, "", cascadeXmlText);
//     auto ctl = faces.detect(desc, [](bool found, double x, double y) { ... });

#include "orvane/image/photo_desc.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace orvane {
class Controller;
}

namespace orvane::image {

class face_detect {
public:
    enum OpenMode : int {
        open_file = 0,  // the text names a cascade XML file
        open_xml = 1,   // the text is the cascade XML itself
    };

    // Throws errors::failure "can't open file" (mode open_file, unreadable
    // file) or "can't create facedetect context".
    face_detect(const std::string& text, OpenMode mode);
    ~face_detect();
    face_detect(const face_detect&) = delete;
    face_detect& operator=(const face_detect&) = delete;

    // Reads the photo as stored (orientation corrected when its transform
    // says so, the user's rotation not applied) at most 800 pixels on its
    // longer side. True when a face was found; x and y get its centre as
    // fractions of width and height, -1 when none. Throws when the photo
    // cannot be read.
    bool detect(const photo_desc& desc, double& x, double& y);
    // The same on packed 8-bit RGB rows already in memory.
    bool detect_rgb(const unsigned char* rgb, int width, int height, double& x, double& y);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

class face_detect_processor {
public:
    using callback = boost::function<void(bool found, double x, double y)>;

    // No worker until init: detect returns an empty controller.
    face_detect_processor();
    // Drops queued requests without calling them; a running one finishes.
    ~face_detect_processor();
    face_detect_processor(const face_detect_processor&) = delete;
    face_detect_processor& operator=(const face_detect_processor&) = delete;

    // Starts `threads` workers (0: requests never run) using the cascade XML
    // text, or the cascade file when the text is empty. A previous pool is
    // stopped after the new one has started.
    void init(unsigned long threads, const std::string& cascadeFile, const std::string& cascadeXml);

    // Queues one detection of a copy of `desc` and returns its controller.
    // `done` gets (found, x, y) on a worker thread; a request that fails
    // (unreadable photo, no cascade) reports not found; a cancelled one never
    // calls back.
    boost::shared_ptr<Controller> detect(const photo_desc& desc, const callback& done);

private:
    class Impl;
    std::mutex mutex_;   // guards impl_ against a concurrent init
    std::shared_ptr<Impl> impl_;
};

} // namespace orvane::image
