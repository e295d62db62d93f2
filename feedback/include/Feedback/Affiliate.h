#pragma once
// Feedback::Affiliate: the affiliate id this installation came with.
#include <QString>

namespace Feedback {

class Affiliate {
public:
    // "Analytics/affiliateId", read once per process; "" when absent.
    static QString identifier();
};

} // namespace Feedback
