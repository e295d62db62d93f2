#pragma once
// DownloadThumbnailAsync: fetches a post's picture and hands it over as a
// small JPEG (longer side 300, quality 85). A picture that is no plain JFIF
// JPEG, or that cannot be decoded, is handed over as downloaded. No
// re-sends, yet it waits at the core's closed gate like every request.
// `done` runs once, on the core's working pool; `result` is set before, and
// so is `downloaded`, when given: the picture as it came, for a caller that
// stores the same address as a file too.
//
//     auto job = DownloadThumbnailAsync::create(core, controller, url, bytes, done);
//     job->start();   // bytes stays empty after a failed request

#include "orvane/controller.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace orvane::http {
struct HttpSimpleResponse;
}

namespace orvane::instagram2 {

class NimbraCore;

class DownloadThumbnailAsync : public boost::enable_shared_from_this<DownloadThumbnailAsync> {
public:
    using Bytes = boost::shared_ptr<std::vector<unsigned char>>;

    static boost::shared_ptr<DownloadThumbnailAsync> create(const boost::shared_ptr<NimbraCore>& core,
                                                            const boost::shared_ptr<Controller::Impl>& controller,
                                                            const std::string& url, Bytes& result,
                                                            const boost::function<void()>& done,
                                                            Bytes* downloaded = nullptr);
    void start();

    // The picture as the library keeps it: scaled when a plain JFIF JPEG.
    // Throws what decoding or encoding throws.
    static Bytes thumbnail(const Bytes& downloaded);

private:
    DownloadThumbnailAsync(const boost::shared_ptr<NimbraCore>& core,
                           const boost::shared_ptr<Controller::Impl>& controller, const std::string& url,
                           Bytes& result, const boost::function<void()>& done, Bytes* downloaded);
    void handleResponse(orvane::http::HttpSimpleResponse&& answer);
    void scale(const Bytes& downloaded);

    boost::shared_ptr<NimbraCore> core_;
    boost::shared_ptr<Controller::Impl> controller_;
    const std::string url_;
    Bytes& result_;
    boost::function<void()> done_;
    Bytes* downloaded_;
};

} // namespace orvane::instagram2
