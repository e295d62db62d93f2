#pragma once
// Feedback::User: the analytics client id of this installation.
#include <QString>

namespace Feedback {

class User {
public:
    // "Analytics/clientId"; on first use without one, a new UUID (without
    // braces) is stored there. Read once per process.
    static QString identifier();
};

} // namespace Feedback
