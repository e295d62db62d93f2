/*
 * Refreshes one post's description from the JSON answer of its page. start builds the address from
 * the shortcode under the current service host, or the stored permalink when there is no
 * shortcode, appends "?__a=1", clears the updated flag and sends a GET request. handleResponse
 * reads an answer that has no error and a body, sets the flag from readPost and then calls done,
 * even when the read failed. The post and the flag are references held by the object, so the
 * caller must keep both alive until done runs.
 */
#include "orvane/instagram2/update_media_info_async.h"

#include "orvane/http/http_records.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/log.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace orvane::instagram2 {

using orvane::instagram::InstagramElementDescription;

boost::shared_ptr<UpdateMediaInfoAsync> UpdateMediaInfoAsync::create(
    const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
    InstagramElementDescription& post, bool& updated, bool fillThumbnail, const boost::function<void()>& done)
{
    return boost::shared_ptr<UpdateMediaInfoAsync>(
        new UpdateMediaInfoAsync(core, controller, post, updated, fillThumbnail, done));
}

// post and updated are kept as references; results are written straight into the caller's objects.
UpdateMediaInfoAsync::UpdateMediaInfoAsync(const boost::shared_ptr<NimbraCore>& core,
                                           const boost::shared_ptr<Controller::Impl>& controller,
                                           InstagramElementDescription& post, bool& updated, bool fillThumbnail,
                                           const boost::function<void()>& done)
    : core_(core), controller_(controller), post_(post), done_(done), updated_(updated), fillThumbnail_(fillThumbnail)
{
}

void UpdateMediaInfoAsync::start()
{
    const std::string address =
        (post_.shortcode.empty() ? post_.permalink : orvane::instagram::ServiceHosts::current().permalink(post_.shortcode)) +
        "?__a=1";
    // The callback holds this pointer, so the object outlives start until the reply has been
    // handled.
    const boost::shared_ptr<UpdateMediaInfoAsync> self = shared_from_this();
    const auto performer = HttpRequestPerform::create(core_, controller_);
    // Cleared before the request, so any path that does not read a post leaves it false.
    updated_ = false;
    performer->perform(orvane::instagram::prepareSimpleGetPageRequest(address, {}),
                       [self](orvane::http::HttpSimpleResponse&& answer) { self->handleResponse(std::move(answer)); });
}

void UpdateMediaInfoAsync::handleResponse(orvane::http::HttpSimpleResponse&& answer)
{
    if (!answer.error && !answer.content.empty()) {
        try {
            updated_ = readPost(answer.content);
        } catch (const std::exception& error) {
            // A throwing read leaves updated false, because the assignment above never completes.
            if (Log* log = core_->log())
                log->write(LogLevel::Error, boost::format("[UpdateMediaInfoAsync] error: %1%") % error.what());
        } catch (...) {
            if (Log* log = core_->log())
                log->write(LogLevel::Error, "[UpdateMediaInfoAsync] error");
        }
    }
    // done runs once for each reply, whatever the outcome.
    done_();
}

bool UpdateMediaInfoAsync::readPost(const std::string& body)
{
    // When no embedded media JSON is found, the whole body is read as JSON.
    std::string json = orvane::instagram::extractMediaParameterJson(body);
    if (json.empty())
        json = body;
    // Read over a copy without id and short code: only an answer that names
    // the post counts (a login page read whole names none).
    InstagramElementDescription read = post_;
    read.id.clear();
    read.shortcode.clear();
    orvane::instagram::parseElementJsonExV1(json, read, true, fillThumbnail_);
    // Neither id nor short code in the answer means it names no post; post_ stays untouched.
    if (read.id.empty() && read.shortcode.empty())
        return false;
    // A field the answer left empty is filled from the stored post.
    if (read.shortcode.empty())
        read.shortcode = post_.shortcode;
    if (read.id.empty())
        read.id = post_.id;
    // Example: id "123" with ownerId "45" becomes "123_45"; an id that already contains '_' is
    // left as it is.
    if (read.id.find('_') == std::string::npos && !read.ownerId.empty())
        read.id += "_" + read.ownerId;
    // The post is replaced only here, after a read that named it.
    post_ = std::move(read);
    return true;
}

} // namespace orvane::instagram2
