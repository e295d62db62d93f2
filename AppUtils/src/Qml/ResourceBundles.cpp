// AppUtils::Qml::registerBundles.
#include "AppUtils/Qml/ResourceBundles.h"

namespace AppUtils::Qml {

void registerBundles(std::initializer_list<ResourceInit> bundles)
{
    // Each initialiser runs in list order; null entries are skipped.
    for (ResourceInit init : bundles)
        if (init)
            init();
}

} // namespace AppUtils::Qml
