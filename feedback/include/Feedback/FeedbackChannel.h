#pragma once
// Feedback::FeedbackChannel: the application log's channel of the feedback
// services, for Base::Logger.
namespace Feedback {

struct FeedbackChannel {
    static constexpr char name[] = "Feedback";
};

} // namespace Feedback
