#pragma once
// InstagramGetUserInfoAsync: loads a source's page on the service (profile,
// hashtag, location after the root page, or saved posts), reads the
// source's object into `info` and the posts and paging it carries into
// `result`, and marks a private source whose posts cannot be read. `done`
// runs once, on the core's working pool.
//
//     auto job = InstagramGetUserInfoAsync::create(core, controller, info, result, done);
//     job->start();   // then result.failed, result.code and info

#include "orvane/controller.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/parsing_result.h"
#include "orvane/instagram2/source_records.h"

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

class InstagramGetUserInfoAsync : public boost::enable_shared_from_this<InstagramGetUserInfoAsync> {
public:
    static boost::shared_ptr<InstagramGetUserInfoAsync> create(const boost::shared_ptr<NimbraCore>& core,
                                                               const boost::shared_ptr<Controller::Impl>& controller,
                                                               SubscripriptionInfo& info, ParsingResult& result,
                                                               boost::function<void()> done);
    void start();
    // Attempt 1 asks for a location's page after the root page.
    void start(int attempt);

    // The address of the source's page; empty for no kind.
    static std::string pageAddress(const SubscripriptionInfo& info);

    // What reads the source's object (parse_json_response2). A test puts a
    // reader that throws in its place, as no page makes the real one throw;
    // null puts parse_json_response2 back.
    using PageReader = bool (*)(const std::string&, std::vector<orvane::instagram::InstagramElementDescription>&,
                                PageInfo&, SubscripriptionInfo&);
    static void setPageReaderForTesting(PageReader reader);

private:
    InstagramGetUserInfoAsync(const boost::shared_ptr<NimbraCore>& core,
                              const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                              ParsingResult& result, boost::function<void()> done);
    void processResponse(orvane::http::HttpSimpleResponse&& answer, int step);
    void processResponseImpl(const std::string& page);
    void parse(const std::string& page);
    void parseImpl(const std::string& page);
    void checkPrivate();

    boost::shared_ptr<NimbraCore> core_;
    boost::shared_ptr<Controller::Impl> controller_;
    SubscripriptionInfo& info_;
    std::string referer_;
    boost::function<void()> done_;
    ParsingResult& result_;
    std::string url_;
};

} // namespace orvane::instagram2
