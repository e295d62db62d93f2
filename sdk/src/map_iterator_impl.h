/*
 * Defines map_iterator's members over a heap-held Position; each operation reaches through at_ to
 * the map's iterator in Position::it. A copy allocates its own Position, so two iterators advance
 * independently. Equality compares only the underlying iterators.
 */
#pragma once
// The members of orvane::map_iterator, for the source that defines the
// iterator's Position (a struct whose member `it` is the map's iterator) and
// instantiates it.

#include "orvane/map_iterator.h"

#include <utility>

namespace orvane {

template <class Value, class Position>
map_iterator<Value, Position>::map_iterator(std::unique_ptr<Position> at) : at_(std::move(at))
{
}

template <class Value, class Position>
map_iterator<Value, Position>::map_iterator(const map_iterator& other) : at_(std::make_unique<Position>(*other.at_))
{
}

template <class Value, class Position>
map_iterator<Value, Position>& map_iterator<Value, Position>::operator=(const map_iterator& other)
{
    *at_ = *other.at_;
    return *this;
}

template <class Value, class Position>
map_iterator<Value, Position>::~map_iterator() = default;

template <class Value, class Position>
Value& map_iterator<Value, Position>::operator*() const
{
    return *at_->it;
}

template <class Value, class Position>
Value* map_iterator<Value, Position>::operator->() const
{
    return &*at_->it;
}

template <class Value, class Position>
map_iterator<Value, Position>& map_iterator<Value, Position>::operator++()
{
    ++at_->it;
    return *this;
}

template <class Value, class Position>
map_iterator<Value, Position> map_iterator<Value, Position>::operator++(int)
{
    // The postfix form returns the copy taken before advancing.
    map_iterator before(*this);
    ++at_->it;
    return before;
}

template <class Value, class Position>
bool map_iterator<Value, Position>::operator==(const map_iterator& other) const
{
    return at_->it == other.at_->it;
}

} // namespace orvane
