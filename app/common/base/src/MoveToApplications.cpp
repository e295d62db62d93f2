// Base::OSX::MoveToApplicationsFolderIfNecessary: nothing to move here.
#include "Base/MoveToApplications.h"

namespace Base::OSX {

void MoveToApplicationsFolderIfNecessary() {}

} // namespace Base::OSX
