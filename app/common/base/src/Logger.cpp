// QString in the records of Base::Logger.
#include "Base/Logger.h"

#include <ostream>

namespace orvane::aux {

template <>
void print<QString>(std::ostream& record, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    record.write(utf8.constData(), utf8.size());
}

} // namespace orvane::aux
