/*
 * Fetches a picture from a web address and hands back a smaller copy of it through the caller's
 * `result` slot, then calls `done_`. Control passes from `start` to an HTTP request, to
 * `handleResponse`, to `scale` on the core's second pool, and finally to `done_` through
 * `core_->runAsync`. Each path shown posts `done_` exactly once, whether or not anything was
 * fetched. Every step captures a shared pointer to the object, which keeps it alive until `done_`
 * has been posted.
 */
#include "orvane/instagram2/download_thumbnail_async.h"

#include "orvane/http/http_records.h"
#include "orvane/image/photo_desc.h"
#include "orvane/image/read_photo.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/log.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace orvane::instagram2 {

namespace {

constexpr std::uint64_t kThumbnailSize = 300;
constexpr int kThumbnailQuality = 85;

// FF D8 FF E0 (JFIF) or FF D8 FF 01, and more than the signature.
bool isPlainJpeg(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 5 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF &&
           (bytes[3] == 0xE0 || bytes[3] == 0x01);
}

} // namespace

// The object holds `result` by reference, so the caller's `Bytes` must outlive `done_`. It must be
// owned by a shared pointer, because every step calls `shared_from_this`.
boost::shared_ptr<DownloadThumbnailAsync> DownloadThumbnailAsync::create(
    const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
    const std::string& url, Bytes& result, const boost::function<void()>& done, Bytes* downloaded)
{
    return boost::shared_ptr<DownloadThumbnailAsync>(
        new DownloadThumbnailAsync(core, controller, url, result, done, downloaded));
}

DownloadThumbnailAsync::DownloadThumbnailAsync(const boost::shared_ptr<NimbraCore>& core,
                                               const boost::shared_ptr<Controller::Impl>& controller,
                                               const std::string& url, Bytes& result,
                                               const boost::function<void()>& done, Bytes* downloaded)
    : core_(core), controller_(controller), url_(url), result_(result), done_(done), downloaded_(downloaded)
{
}

void DownloadThumbnailAsync::start()
{
    const boost::shared_ptr<DownloadThumbnailAsync> self = shared_from_this();
    // Only web addresses are fetched: no picture for anything else.
    if (!boost::algorithm::istarts_with(url_, "http://") && !boost::algorithm::istarts_with(url_, "https://")) {
        // A non-web address is never requested and leaves `result_` untouched. Completion still
        // goes through the core's runner, as it does on every other path.
        core_->runAsync([self] { self->done_(); });
        return;
    }
    const HttpRequestPerform::Settings once{0, HttpRequestPerform::ModerateDuration};
    HttpRequestPerform::create(core_, once, controller_)
        ->perform(orvane::instagram::prepareSimpleGetPageRequest(url_, {}),
                  [self](orvane::http::HttpSimpleResponse&& answer) { self->handleResponse(std::move(answer)); });
}

void DownloadThumbnailAsync::handleResponse(orvane::http::HttpSimpleResponse&& answer)
{
    const boost::shared_ptr<DownloadThumbnailAsync> self = shared_from_this();
    // A transport error and an empty body are treated alike: `result_` keeps its old value and
    // only `done_` runs.
    if (answer.error || answer.content.empty()) {
        core_->runAsync([self] { self->done_(); });
        return;
    }
    // The body is copied into a shared vector so that the thumbnail, `downloaded_` and the
    // fallback can all point at one buffer.
    const Bytes downloaded = boost::make_shared<std::vector<unsigned char>>(answer.content.begin(), answer.content.end());
    // Decoding and scaling run on the core's second pool, not on the thread that delivered the
    // response.
    core_->runOnSecondPool([self, downloaded] { self->scale(downloaded); });
}

DownloadThumbnailAsync::Bytes DownloadThumbnailAsync::thumbnail(const Bytes& downloaded)
{
    // Bytes without either signature are not scaled. In that case `result_` points at the
    // downloaded buffer itself.
    if (!isPlainJpeg(*downloaded))
        return downloaded;
    orvane::image::photo_desc source;
    source.setBuffer(downloaded);
    orvane::image::photo_desc scaled;
    orvane::image::gil::read_photo::scale_image(source, scaled, kThumbnailSize, 1.0, kThumbnailQuality, 0, {});
    return scaled.getBuffer();
}

void DownloadThumbnailAsync::scale(const Bytes& downloaded)
{
    // `downloaded_` is filled before scaling starts, so it holds the original bytes even when
    // scaling throws.
    if (downloaded_)
        *downloaded_ = downloaded;
    try {
        result_ = thumbnail(downloaded);
    } catch (const std::exception& error) {
        // Any failure in scaling falls back to the original bytes, so `done_` never sees an empty
        // result from this path.
        result_ = downloaded;
        if (Log* log = core_->log())
            log->write(LogLevel::Error, boost::format("[DownloadThumbnailAsync] unexpected error: %1%") % error.what());
    } catch (...) {
        result_ = downloaded;
        if (Log* log = core_->log())
            log->write(LogLevel::Error, "[DownloadThumbnailAsync] unexpected error");
    }
    const boost::shared_ptr<DownloadThumbnailAsync> self = shared_from_this();
    core_->runAsync([self] { self->done_(); });
}

} // namespace orvane::instagram2
