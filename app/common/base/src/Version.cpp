// Base::Version
#include "Base/Version.h"

#include <array>
#include <sstream>
#include <string>

namespace Base {

namespace {

using Parts = std::array<int, 4>;

// Reads "N?N?N?N" where each "?" is any one character; the first read that
// fails (no digits, end of text) leaves that part and every later one at 0.
Parts parseVersion(const QString& text)
{
    Parts parts{0, 0, 0, 0};
    std::istringstream in(text.toStdString());
    in >> parts[0];
    for (int i = 1; i < 4 && in; ++i) {
        in.get();
        if (in)
            in >> parts[i];
    }
    return parts;
}

} // namespace

bool Version::isLess(const QString& version1, const QString& version2)
{
    return parseVersion(version1) < parseVersion(version2);
}

QString Version::minimize(const QString& version)
{
    const Parts parts = parseVersion(version);
    if (parts[2] != 0)
        return QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
    return QStringLiteral("%1.%2").arg(parts[0]).arg(parts[1]);
}

} // namespace Base
