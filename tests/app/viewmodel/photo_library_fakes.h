/*
 * In-memory photo, source and stored-source handle types answer the library interfaces with fixed
 * values, and FakePhotoStore records each parse or update request as a Job that holds a controller
 * it has already started. A test fills a FakeSubscription's media, wraps it in a FakeUserHandle
 * whose load reports success at once, and hands that to the code under test. It then drives the
 * store's jobs through endJobs or through cancellation. Whether a cancelled job ends on its own is
 * fixed by stallOnCancel at the moment that job starts, not when it is cancelled.
 */
#pragma once
// Stand-ins of the photo library store for the view-model tests: sources,
// photos and stored-source handles made in memory, and a store that records
// the jobs it is asked for and keeps their callbacks for the test to play.
#include "ViewModel/PhotoStore.h"

#include "orvane/controller.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/photo.h"
#include "orvane/instagram2/subscription.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace framory::test {

class FakeLibraryPhoto : public orvane::instagram2::Photo {
public:
    // Thumbnail bytes and origin default to empty.
    explicit FakeLibraryPhoto(std::wstring file, std::vector<unsigned char> thumbnail = {}, std::string origin = {})
        : file_(std::move(file)), thumbnail_(std::move(thumbnail)), origin_(std::move(origin))
    {
    }
    void getThumbnail(boost::shared_ptr<std::vector<unsigned char>>& out) const override
    {
        // An empty thumbnail gives a null pointer, meaning no thumbnail; otherwise each call gets
        // a fresh shared copy, so callers cannot alter the stored bytes.
        out = thumbnail_.empty() ? nullptr : boost::make_shared<std::vector<unsigned char>>(thumbnail_);
    }
    std::wstring fileName() const override { return file_; }
    std::wstring thumbnailFileName() const override { return {}; }
    std::string originUrl() const override { return origin_; }
    std::string titleUtf8() const override { return "caption"; }
    bool isVideo() const override { return false; }
    bool inSet() const override { return false; }
    bool story() const override { return false; }
    bool highlights() const override { return false; }
    bool taggedPost() const override { return false; }
    bool isProfilePic() const override { return false; }
    // The default-built description lives as long as the photo, so the returned reference stays
    // valid while the photo does.
    const orvane::instagram::InstagramElementDescription& element() const override { return element_; }
    std::int64_t timestamp() const override { return 0; }
    std::string author() const override { return {}; }
    std::string locationId() const override { return {}; }
    std::string locationName() const override { return {}; }

private:
    std::wstring file_;
    std::vector<unsigned char> thumbnail_;
    std::string origin_;
    orvane::instagram::InstagramElementDescription element_;
};

// Widens each char into one wchar_t, so only ASCII names come through unchanged.
inline boost::shared_ptr<FakeLibraryPhoto> fakeLibraryPhoto(const std::string& name)
{
    return boost::make_shared<FakeLibraryPhoto>(std::wstring(name.begin(), name.end()));
}

class FakeSubscription : public orvane::instagram2::Subscription {
public:
    // The one name also serves as title, identifier, display name and query.
    explicit FakeSubscription(std::string name) : name(std::move(name)) {}

    std::string title() const override { return name; }
    std::string id() const override { return "1"; }
    std::string identifier() const override { return name; }
    std::string displayName() const override { return name; }
    Type type() const override { return User; }
    bool getFinished() const override { return true; }
    bool isPrivate() const override { return false; }
    std::string originUrl() const override { return {}; }
    OverflowBehavior overflowBehavior() const override { return StopAtOverflow; }
    void setOverflowBehavior(OverflowBehavior) override {}
    // The total follows the media vector, while photosCount returns the separately set `photos`
    // field (0 by default), so the two can differ.
    std::uint64_t totalMediaCount() const override { return media.size(); }
    std::uint64_t photosCount() const override { return photos; }
    std::uint64_t videosCount() const override { return 0; }
    std::uint64_t storiesCount() const override { return 0; }
    std::uint64_t highlightsCount() const override { return 0; }
    std::uint64_t taggedPostsCount() const override { return 0; }
    // at() throws std::out_of_range for an index outside the media.
    boost::shared_ptr<orvane::instagram2::Photo> getPhotoAt(int index) override { return media.at(index); }
    boost::shared_ptr<orvane::instagram2::Photo> profilePic() const override { return picture; }
    orvane::instagram2::SubscriptionFilter filter() const override { return {}; }
    void attribute(const std::string&, const std::string&) override {}
    std::string attribute(const std::string&) const override { return {}; }
    std::chrono::system_clock::time_point lastUpdateTime() const override { return updated; }
    std::chrono::system_clock::time_point dateAdded() const override { return {}; }
    std::string query() const override { return name; }
    bool initialized() const override { return true; }
    std::wstring downloadsFolderPath() const override { return {}; }

    // These public fields are set by the test before the source is handed on.
    std::string name;
    std::vector<boost::shared_ptr<orvane::instagram2::Photo>> media;
    boost::shared_ptr<orvane::instagram2::Photo> picture;
    std::uint64_t photos = 0;
    std::chrono::system_clock::time_point updated;
};

class FakeUserHandle : public orvane::instagram2::ApplicationContext::UserHandle {
public:
    explicit FakeUserHandle(boost::shared_ptr<FakeSubscription> source) : source(std::move(source)) {}
    boost::shared_ptr<orvane::instagram2::Subscription> subsription() override { return source; }
    // Finishes at once, as the store's replay of a stored source does.
    void load(const orvane::instagram2::ApplicationContext::LoadUserCallback& callback) override
    {
        // Counts calls so a test can check how often the source was loaded.
        ++loads;
        callback.loadFinished(orvane::instagram2::ApplicationContext::Success);
    }

    boost::shared_ptr<FakeSubscription> source;
    int loads = 0;
};

class FakePhotoStore : public ViewModel::PhotoStore {
public:
    struct Job {
        std::string query;   // "" for a refresh
        boost::shared_ptr<orvane::instagram2::Subscription> source;
        Context::LoadUserCallback callbacks;
        // Filled in by start before the job is stored; null in the Job passed to it.
        boost::shared_ptr<orvane::Controller::Impl> impl;
    };

    // Only the latest folder callback is kept, for the test to invoke later.
    void load(const Context::LoadFolderCallback& callback) override { folder = callback; }
    JobController parse(const std::string& query, const orvane::instagram2::SubscriptionFilter& filter,
                        const Context::LoadUserCallback& callback) override
    {
        // Kept so a test can inspect the filter of the latest parse.
        lastFilter = filter;
        return start({query, nullptr, callback, nullptr});
    }
    JobController update(const boost::shared_ptr<orvane::instagram2::Subscription>& source,
                         const Context::LoadUserCallback& callback) override
    {
        // A refresh carries the source and an empty query.
        return start({{}, source, callback, nullptr});
    }
    void shutdown() override { ++shutdowns; }
    // The jobs end (a real job ends soon after its cancel).
    void endJobs()
    {
        // Skips jobs already stopped, such as those ended by their own cancel.
        for (auto& job : jobs)
            if (!job.impl->isStopped())
                job.impl->end_work();
    }

    Context::LoadFolderCallback folder;
    // Jobs are kept in the order they were started.
    std::vector<Job> jobs;
    // Jobs started from now on end when cancelled (as the store's do soon
    // after), or ignore the cancel.
    bool stallOnCancel = false;
    orvane::instagram2::SubscriptionFilter lastFilter;
    int shutdowns = 0;

private:
    JobController start(Job job)
    {
        job.impl = orvane::Controller::createImpl();
        // Started before being returned, so the caller sees a running job.
        job.impl->start_work();
        if (!stallOnCancel) {
            // A weak pointer, because the subscription is held by the impl itself; capturing a
            // shared pointer there would keep the impl alive through its own callback.
            boost::weak_ptr<orvane::Controller::Impl> weak = job.impl;
            // end_work emits the finish signal again: end once.
            auto ended = std::make_shared<bool>(false);
            job.impl->subscribeOnFinishSignal([weak, ended] {
                if (auto impl = weak.lock(); impl && !*ended) {
                    *ended = true;
                    impl->end_work();
                }
            });
        }
        // The stored Job and the returned controller share the same impl, so endJobs acts on the
        // controller the caller holds.
        jobs.push_back(job);
        return orvane::Controller::create(job.impl);
    }
};

} // namespace framory::test
