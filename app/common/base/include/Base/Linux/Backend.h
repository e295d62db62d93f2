#pragma once
// Base::Linux::Backend: the process-wide implementation of one platform
// interface. The default (Interface::makeDefault) is made on first use; tests
// put a recording stand-in in its place and restore the previous one after.
//
//     class Bookmarks : public Backend<Bookmarks> {
//     public:
//         static std::unique_ptr<Bookmarks> makeDefault();
//         ...
//     };
//     Bookmarks::current().createBookmark(path, false);
#include <memory>

namespace Base::Linux {

template <typename Interface>
class Backend {
public:
    static Interface& current()
    {
        if (!slot())
            slot() = Interface::makeDefault();
        return *slot();
    }

    // Installs `backend` (null: the default again on next use); returns the
    // previous one.
    static std::unique_ptr<Interface> setCurrent(std::unique_ptr<Interface> backend)
    {
        std::unique_ptr<Interface> previous = std::move(slot());
        slot() = std::move(backend);
        return previous;
    }

private:
    static std::unique_ptr<Interface>& slot()
    {
        static std::unique_ptr<Interface> backend;
        return backend;
    }
};

} // namespace Base::Linux
