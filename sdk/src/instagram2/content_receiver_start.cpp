#include "orvane/instagram2/content_receiver_start.h"

#include "orvane/instagram2/nimbra_core.h"
#include "orvane/log.h"

#include <boost/thread/mutex.hpp>

namespace orvane::instagram2 {

namespace {

boost::mutex startLock;
ContentReceiverStart replacedStart;

// No receiver of stories, highlights or tagged posts is built into the
// library yet: the run goes on with the posts of its pages.
void builtInStart(ContentKind, const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>&,
                  SubscripriptionInfo&, ParsingResult&, const boost::function<void()>& done)
{
    if (orvane::Log* log = core->log())
        log->write(LogLevel::Notice, "SubscriptionContentReceiver", "no content receiver: the set is skipped");
    core->runAsync(done);
}

} // namespace

void startContentReceiver(ContentKind kind, const boost::shared_ptr<NimbraCore>& core,
                          const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                          ParsingResult& result, const boost::function<void()>& done)
{
    ContentReceiverStart start;
    {
        boost::mutex::scoped_lock lock(startLock);
        start = replacedStart;
    }
    if (start)
        start(kind, core, controller, info, result, done);
    else
        builtInStart(kind, core, controller, info, result, done);
}

void setContentReceiverStart(const ContentReceiverStart& start)
{
    boost::mutex::scoped_lock lock(startLock);
    replacedStart = start;
}

} // namespace orvane::instagram2
