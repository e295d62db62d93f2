#include "instagram/collection_tree.h"

#include "json/nesting.h"
#include "orvane/instagram/page_posts.h"

#include <utility>
#include <vector>

namespace orvane::instagram {

namespace {

using Json = nlohmann::json;

// Where a container or value stands, and so what becomes of it.
enum class Region {
    Outside,     // on the way to collections: built only once one is found in it
    Collection,  // a collection's own members
    Edges,       // the collection's list of items
    Item,        // one item, built aside until it is known to name a post
    Kept,        // inside "page_info", "count" or an item's "node": built whole
    Dropped,
};

struct Frame {
    Region region = Region::Dropped;
    bool object = false;
    Json* node = nullptr;        // the container in the cut tree, when built
    std::string key;             // the member being read (objects)
    bool keyNamesCollection = false;
    std::size_t posts = 0;       // Edges: items kept
};

bool namesAPost(const Json& item)
{
    const auto node = item.find("node");
    if (node == item.end() || !node->is_object())
        return false;
    for (const char* key : {"id", "display_url", "video_url"}) {
        const auto found = node->find(key);
        if (found != node->end() && found->is_string() && !found->get_ref<const std::string&>().empty())
            return true;
    }
    return false;
}

class CollectionTreeBuilder {
public:
    explicit CollectionTreeBuilder(const std::function<bool(const std::string&)>& isCollectionKey)
        : isCollectionKey_(isCollectionKey)
    {
    }

    Json take() { return std::move(root_); }

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(Json(v)); }
    bool string(Json::string_t& v) { return value(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return value(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return start(true); }
    bool start_array(std::size_t) { return start(false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }

    bool key(Json::string_t& name)
    {
        Frame& frame = frames_.back();
        frame.key = name;
        if (frame.region == Region::Outside) {
            frame.keyNamesCollection = isCollectionKey_(name);
            // The later of two equal keys replaces the earlier one, also when
            // it holds nothing that is kept.
            if (frame.node)
                frame.node->erase(name);
        }
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw error;
    }

private:
    // The region of a value that starts in the top frame.
    Region childRegion(bool container) const
    {
        if (frames_.empty())
            return Region::Outside;
        const Frame& frame = frames_.back();
        switch (frame.region) {
        case Region::Outside:
            return frame.object && frame.keyNamesCollection ? Region::Collection : Region::Outside;
        case Region::Collection:
            if (!frame.object)
                return Region::Dropped;
            if (frame.key == "edges")
                return container ? Region::Edges : Region::Dropped;
            return frame.key == "page_info" || frame.key == "count" ? Region::Kept : Region::Dropped;
        case Region::Edges:
            return container && frame.posts < kMaxPostsPerPage ? Region::Item : Region::Dropped;
        case Region::Item:
            return frame.key == "node" ? Region::Kept : Region::Dropped;
        case Region::Kept:
            return Region::Kept;
        case Region::Dropped:
            return Region::Dropped;
        }
        return Region::Dropped;
    }

    // Room for one more value in the cut tree; when there is none, the item
    // being built is dropped at its end.
    bool room()
    {
        if (values_ < kMaxTreeValues) {
            ++values_;
            return true;
        }
        full_ = true;
        return false;
    }

    // Builds the containers from the root down to frame `index`.
    bool build(std::size_t index)
    {
        if (frames_[index].node)
            return true;
        if (index == 0 || !build(index - 1) || !room())
            return false;
        frames_[index].node = &place(frames_[index - 1], Json(frames_[index].object ? Json::value_t::object
                                                                                    : Json::value_t::array));
        return true;
    }

    // Puts `v` into the container of `parent` under its current key, or
    // after its last element.
    static Json& place(Frame& parent, Json&& v)
    {
        if (parent.object)
            return (*parent.node)[parent.key] = std::move(v);
        parent.node->push_back(std::move(v));
        return parent.node->back();
    }

    bool value(Json&& v)
    {
        switch (childRegion(false)) {
        case Region::Collection:
            // A collection that is no object: recorded, with nothing in it.
            if (build(frames_.size() - 1) && room())
                place(frames_.back(), std::move(v));
            break;
        case Region::Kept:
            if (frames_.empty())
                break;
            if (room())
                place(frames_.back(), std::move(v));
            break;
        default:
            break;
        }
        return true;
    }

    bool start(bool object)
    {
        Frame frame;
        frame.region = childRegion(true);
        frame.object = object;
        if (frames_.empty()) {
            root_ = Json(object ? Json::value_t::object : Json::value_t::array);
            frame.node = &root_;
        } else {
            switch (frame.region) {
            case Region::Collection:
                if (build(frames_.size() - 1) && room())
                    frame.node = &place(frames_.back(), Json(object ? Json::value_t::object : Json::value_t::array));
                else
                    frame.region = Region::Dropped;
                break;
            case Region::Edges:
                if (room())
                    frame.node = &place(frames_.back(), Json(object ? Json::value_t::object : Json::value_t::array));
                else
                    frame.region = Region::Dropped;
                break;
            case Region::Item:
                if (object && !full_) {
                    item_ = Json(Json::value_t::object);
                    frame.node = &item_;
                } else {
                    frame.region = Region::Dropped;
                }
                break;
            case Region::Kept:
                if (frames_.back().node && room())
                    frame.node = &place(frames_.back(), Json(object ? Json::value_t::object : Json::value_t::array));
                else
                    frame.region = Region::Dropped;
                break;
            default:
                break;
            }
        }
        frames_.push_back(std::move(frame));
        return true;
    }

    bool end()
    {
        const Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frame.region == Region::Item && !full_ && namesAPost(item_)) {
            Frame& edges = frames_.back();
            place(edges, std::move(item_));
            ++edges.posts;
        }
        return true;
    }

    const std::function<bool(const std::string&)>& isCollectionKey_;
    Json root_;
    Json item_;
    std::vector<Frame> frames_;
    std::size_t values_ = 0;
    bool full_ = false;
};

} // namespace

Json parseCollectionTree(const std::string& text, const std::function<bool(const std::string&)>& isCollectionKey)
{
    if (!orvane::json::nesting_within_limit(text.data(), text.size()))
        throw Json::parse_error::create(
            101, 0, "nesting deeper than " + std::to_string(orvane::json::max_nesting_depth) + " levels", nullptr);
    CollectionTreeBuilder builder(isCollectionKey);
    Json::sax_parse(text, &builder);
    return builder.take();
}

} // namespace orvane::instagram
