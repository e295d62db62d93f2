#pragma once
// A queue that serves its keys in turn: one item of a key, then one of the
// next key; the items of one key in arrival order. Not synchronised.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace orvane::instagram2 {

template <typename Key, typename Item>
class SpecialQueue {
public:
    void add(const Key& key, const Item& item)
    {
        auto count = counts.find(key);
        if (count == counts.end() || count->second == 0) {
            keys.push_back(key);
            counts[key] = 0;
            if (cursor < 0)
                cursor = 0;
        }
        ++counts[key];
        // An equal key goes after the last of its kind.
        items.emplace(key, item);
    }

    // The next key's oldest item; false when the queue is empty.
    bool pop(Item& item)
    {
        if (cursor < 0)
            return pop(Key(), item);
        const auto index = static_cast<std::size_t>(cursor);
        cursor = index + 1 >= keys.size() ? 0 : static_cast<std::int64_t>(index + 1);
        // A copy: pop may remove the key from `keys`.
        const Key key = keys[index];
        return pop(key, item);
    }

    bool pop(const Key& key, Item& item)
    {
        auto count = counts.find(key);
        if (count == counts.end() || count->second == 0)
            return false;
        auto oldest = items.find(key);
        item = std::move(oldest->second);
        items.erase(oldest);
        if (--count->second == 0) {
            counts.erase(count);
            removeUVal(key);
        }
        return true;
    }

    // Takes `key` out of the turn. The cursor only moves back when it would
    // point past the end, so the key after an emptied one may lose a turn.
    void removeUVal(const Key& key)
    {
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (*it == key) {
                keys.erase(it);
                break;
            }
        }
        if (keys.empty())
            cursor = -1;
        else if (cursor >= static_cast<std::int64_t>(keys.size()))
            --cursor;
    }

    bool empty() const { return items.empty(); }

    std::vector<Key> keys;
    std::int64_t cursor = -1;
    std::map<Key, std::uint64_t> counts;
    std::multimap<Key, Item> items;
};

} // namespace orvane::instagram2
