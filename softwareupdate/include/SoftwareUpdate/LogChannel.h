#pragma once
// The application log's channel of the software updater.

namespace SoftwareUpdate {

struct SoftwareUpdateChannel {
    static constexpr char name[] = "SoftwareUpdate";
};

} // namespace SoftwareUpdate
