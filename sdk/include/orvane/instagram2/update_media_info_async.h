#pragma once
// UpdateMediaInfoAsync: refreshes one post record from the post's own page
// ("?__a=1"). Keys the answer carries replace the record's, the others stay;
// `updated` tells whether the answer held the post. `done` runs once, on the
// core's working pool (none when the core goes away first).
//
//     auto job = UpdateMediaInfoAsync::create(core, controller, post, updated, false, done);
//     job->start();   // post and updated untouched until done runs

#include "orvane/controller.h"
#include "orvane/instagram/descriptions.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace orvane::http {
struct HttpSimpleResponse;
}

namespace orvane::instagram2 {

class NimbraCore;

class UpdateMediaInfoAsync : public boost::enable_shared_from_this<UpdateMediaInfoAsync> {
public:
    // `fillThumbnail`: an answer without a thumbnail address gives the
    // display address as one.
    static boost::shared_ptr<UpdateMediaInfoAsync> create(const boost::shared_ptr<NimbraCore>& core,
                                                          const boost::shared_ptr<Controller::Impl>& controller,
                                                          orvane::instagram::InstagramElementDescription& post,
                                                          bool& updated, bool fillThumbnail,
                                                          const boost::function<void()>& done);
    void start();

private:
    UpdateMediaInfoAsync(const boost::shared_ptr<NimbraCore>& core,
                         const boost::shared_ptr<Controller::Impl>& controller,
                         orvane::instagram::InstagramElementDescription& post, bool& updated, bool fillThumbnail,
                         const boost::function<void()>& done);
    void handleResponse(orvane::http::HttpSimpleResponse&& answer);
    // Reads the answer over the post; true when it held the post.
    bool readPost(const std::string& body);

    boost::shared_ptr<NimbraCore> core_;
    boost::shared_ptr<Controller::Impl> controller_;
    orvane::instagram::InstagramElementDescription& post_;
    boost::function<void()> done_;
    bool& updated_;
    const bool fillThumbnail_;
};

} // namespace orvane::instagram2
