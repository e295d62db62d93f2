#pragma once
// Recommendation::EventBase: a statistics event; it yields the query
// parameters it adds to the client's own.
#include <string>
#include <unordered_map>

namespace Recommendation {

using Parameters = std::unordered_map<std::string, std::string>;

class EventBase {
public:
    virtual ~EventBase() = default;
    virtual Parameters parameters() const = 0;
};

} // namespace Recommendation
