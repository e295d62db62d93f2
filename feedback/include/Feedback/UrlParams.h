#pragma once
// Feedback::UrlParams: decorates the maker's web addresses with where a
// visitor came from: the product's source id, the affiliate id, the interface
// language and a download flag. Created once at start-up:
//
//     Base::SafeSingletonWithArgs<Feedback::UrlParams>::initialize(source, language, affiliate);
//     Feedback::UrlParams::addParams("https://example.org/help", Feedback::UrlParams::LocaleOption);
//     // -> "https://example.org/help?source=framory&redirect-locale=de"
#include "Base/SafeSingleton.h"

#include <QString>

namespace Feedback {

class UrlParams : public Base::SafeSingletonWithArgs<UrlParams> {
    Q_OBJECT
public:
    enum Option { LocaleOption = 1, DownloadOption = 2 };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    // `url` with the parameters it does not contain yet ("source=",
    // "affiliate=" when there is one, "redirect-locale=" with LocaleOption
    // unless the language is "en", "download=true" with DownloadOption), the
    // values percent-encoded, the first joined with "?" unless the address
    // has a query, the others with "&", all before a "#" fragment. Unchanged
    // before the object exists; "" stays "".
    Q_INVOKABLE static QString addParams(const QString& url, Feedback::UrlParams::Options options = {});

    // The language as the site gets it: "pt-br", "zh-cn" and "zh-tw" (any
    // case) whole, any other its first two letters; "" means the system
    // locale's name ("de_DE" -> "de").
    static QString normalizedLocale(const QString& locale);

    const QString& source() const { return source_; }
    const QString& locale() const { return locale_; }
    const QString& affiliate() const { return affiliate_; }

protected:
    UrlParams(const QString& source, const QString& locale, const QString& affiliate);

private:
    const QString source_;
    const QString locale_;
    const QString affiliate_;
};

} // namespace Feedback

Q_DECLARE_OPERATORS_FOR_FLAGS(Feedback::UrlParams::Options)
