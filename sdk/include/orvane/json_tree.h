#pragma once
// A JSON tree held as a value (a copy copies the tree) behind a pointer, so
// that records can carry an unread tree while their includers see only the
// library's forward declarations.
//
//     json::Tree replies(nlohmann::json::parse(R"({"count":2})"));
//     json::Tree copy = replies;          // a tree of its own
//     copy.value()["count"] == 2;
//     json::Tree().isNull();              // true: a default tree is null

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace orvane::json {

class Tree {
public:
    Tree() noexcept;
    Tree(const nlohmann::json& value);
    Tree(nlohmann::json&& value);
    Tree(const Tree& other);
    Tree(Tree&& other) noexcept;
    Tree& operator=(const Tree& other);
    Tree& operator=(Tree&& other) noexcept;
    ~Tree();

    bool isNull() const noexcept;
    // The tree; a JSON null when none is held (a moved-from tree included).
    const nlohmann::json& value() const noexcept;

private:
    std::unique_ptr<nlohmann::json> value_;   // empty for null
};

} // namespace orvane::json
