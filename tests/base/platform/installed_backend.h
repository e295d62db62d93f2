#pragma once
// Puts a stand-in in place of a platform back-end for one test and restores
// the previous back-end afterwards.
#include <memory>

namespace framory::test {

template <typename Interface>
class InstalledBackend {
public:
    explicit InstalledBackend(std::unique_ptr<Interface> standIn) : previous_(Interface::setCurrent(std::move(standIn))) {}
    ~InstalledBackend() { Interface::setCurrent(std::move(previous_)); }
    InstalledBackend(const InstalledBackend&) = delete;
    InstalledBackend& operator=(const InstalledBackend&) = delete;

private:
    std::unique_ptr<Interface> previous_;
};

} // namespace framory::test
