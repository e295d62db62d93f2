#pragma once
// How a parse process starts the content receiver of one kind (a source's
// current stories, its highlight reels, the posts it is tagged in). The
// receiver appends its posts to result.elements, sets result.failed and
// result.code, and runs `done` once on the core's working pool.

#include "orvane/controller.h"
#include "orvane/instagram2/parsing_result.h"
#include "orvane/instagram2/source_records.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace orvane::instagram2 {

class NimbraCore;

enum class ContentKind { Stories, Highlights, TaggedPosts };

void startContentReceiver(ContentKind kind, const boost::shared_ptr<NimbraCore>& core,
                          const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                          ParsingResult& result, const boost::function<void()>& done);

} // namespace orvane::instagram2
