#pragma once
// Base::OSX::MoveToApplicationsFolderIfNecessary: the start-up's offer to
// move the application into the system's applications folder. The
// application folder runs from wherever it was unpacked on this platform, so
// there is nothing to offer: it returns at once.
namespace Base::OSX {

void MoveToApplicationsFolderIfNecessary();

} // namespace Base::OSX
