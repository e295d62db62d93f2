#pragma once
// orvane::map_iterator: a forward iterator over the (key, value) pairs of a
// map that its owner keeps out of its public header (KeyValueMap,
// media_settings). Position is the owner's own type, declared in the header
// and defined in the owner's source, which instantiates the iterator there
// (map_iterator_impl.h):
//     struct Owner::Position { Map::const_iterator it; };
//     template class orvane::map_iterator<const Owner::value_type, Owner::Position>;

#include <memory>

namespace orvane {

template <class Value, class Position>
class map_iterator {
public:
    explicit map_iterator(std::unique_ptr<Position> at);
    map_iterator(const map_iterator& other);
    map_iterator& operator=(const map_iterator& other);
    ~map_iterator();

    Value& operator*() const;
    Value* operator->() const;
    map_iterator& operator++();
    map_iterator operator++(int);
    bool operator==(const map_iterator& other) const;
    bool operator!=(const map_iterator& other) const { return !(*this == other); }

private:
    std::unique_ptr<Position> at_;
};

} // namespace orvane
