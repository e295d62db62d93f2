#pragma once
// Base::QtUtils: merging variant maps (event parameters and the like).
#include <QVariantMap>

namespace Base::QtUtils {

// Sets every key of source in target (equal keys overwritten) and returns a
// copy of target.
QVariantMap merge(QVariantMap& target, const QVariantMap& source);
// The same on a copy: the caller's map stays as it was.
QVariantMap cmerge(QVariantMap target, const QVariantMap& source);

} // namespace Base::QtUtils
