#pragma once
// What a fetch job of a parse process reports: the posts it found, whether
// it failed and why, the paging state of the page read and an answer that
// could not be read. The parse process owns one and hands it to each job.

#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/source_records.h"

#include <boost/system/error_code.hpp>

#include <string>
#include <vector>

namespace orvane::instagram2 {

struct ParsingResult {
    // Posts found by the last job: page jobs append, the driver clears.
    std::vector<orvane::instagram::InstagramElementDescription> elements;
    // Another page of posts exists (the driver sets it from pageInfo).
    bool nextPage = false;
    bool failed = false;
    PageInfo pageInfo;
    ApplicationContext::ErrorCode code = ApplicationContext::Success;
    // The failure's transport or HTTP error; the system category when none.
    boost::system::error_code error;
    // The answer text that could not be read, for the log.
    std::string response;
};

} // namespace orvane::instagram2
