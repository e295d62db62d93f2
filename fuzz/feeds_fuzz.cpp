// The message feed's and the news feed's document readers over any body:
// the first byte picks the reader, the rest is the document. Neither may
// crash or throw; the news reader keeps its list when it refuses a document.
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"

#include "orvane/json.h"

#include <QByteArray>
#include <QDateTime>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* body = reinterpret_cast<const char*>(data) + 1;
    const int length = static_cast<int>(size - 1);
    if (data[0] % 2 == 0) {
        static Feedback::MessageCenter messages({}, {QString(), QStringLiteral("slideshow"),
                                                     QStringLiteral("2.0.1.1055"), QStringLiteral("linux-64"), 5});
        const QByteArray document(body, length);
        messages.extractMessages({document, QDateTime::fromSecsSinceEpoch(1765800000)});
    } else {
        static Feedback::NewsCenter news({}, QString());
        const nlohmann::json document = orvane::json::tryParse(std::string(body, length));
        if (!document.is_null())
            news.parse(document);
    }
    return 0;
}
