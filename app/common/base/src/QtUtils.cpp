// Base::QtUtils: variant-map merging.
#include "Base/QtUtils.h"

namespace Base::QtUtils {

// Source keys overwrite the same keys in target. target is changed in place and is also returned
// by value. cmerge works on its own copy and leaves the caller's map as it was.
QVariantMap merge(QVariantMap& target, const QVariantMap& source)
{
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        target.insert(it.key(), it.value());
    return target;
}

QVariantMap cmerge(QVariantMap target, const QVariantMap& source)
{
    return merge(target, source);
}

} // namespace Base::QtUtils
