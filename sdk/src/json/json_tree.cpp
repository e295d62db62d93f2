/*
 * Tree keeps a JSON value on the heap and represents null by holding nothing, so isNull only tests
 * the pointer. Copies clone the held value, and value() falls back to one shared static null.
 */
#include "orvane/json_tree.h"

#include <nlohmann/json.hpp>

namespace orvane::json {

namespace {

std::unique_ptr<nlohmann::json> held(const nlohmann::json& value)
{
    return value.is_null() ? nullptr : std::make_unique<nlohmann::json>(value);
}

} // namespace

Tree::Tree() noexcept = default;

Tree::Tree(const nlohmann::json& value) : value_(held(value)) {}

// A null value is dropped rather than moved, so an empty Tree allocates nothing.
Tree::Tree(nlohmann::json&& value)
    : value_(value.is_null() ? nullptr : std::make_unique<nlohmann::json>(std::move(value)))
{
}

Tree::Tree(const Tree& other) : value_(other.value_ ? held(*other.value_) : nullptr) {}

Tree::Tree(Tree&& other) noexcept = default;

Tree& Tree::operator=(const Tree& other)
{
    if (this != &other)
        value_ = other.value_ ? held(*other.value_) : nullptr;
    return *this;
}

Tree& Tree::operator=(Tree&& other) noexcept = default;

Tree::~Tree() = default;

bool Tree::isNull() const noexcept
{
    return !value_;
}

const nlohmann::json& Tree::value() const noexcept
{
    static const nlohmann::json null;
    return value_ ? *value_ : null;
}

} // namespace orvane::json
