#pragma once
// Recommendation::RecommendationChannel: the application log's channel of
// the recommendation statistics, for Base::Logger.
namespace Recommendation {

struct RecommendationChannel {
    static constexpr char name[] = "Recommendation";
};

} // namespace Recommendation
