// Base::Region: region code from the locale environment, looked up in Qt's
// locale data.
#include "Base/Region.h"

#include <QHash>

namespace Base {
namespace {

// Qt has no public code-to-country look-up; its locales carry both.
const QHash<QString, QLocale::Country>& countryCodes()
{
    // Built once on the first call. Every Qt locale with a region adds its code, the part after
    // '_' in its name, mapped to its country.
    static const QHash<QString, QLocale::Country> codes = [] {
        QHash<QString, QLocale::Country> table;
        for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                              QLocale::AnyCountry)) {
            // "de_DE" gives "DE". Locale names with no region part give an empty code and are
            // skipped.
            const QString code = locale.name().section(QLatin1Char('_'), 1, 1);
            if (!code.isEmpty() && locale.country() != QLocale::AnyCountry)
                table.insert(code, locale.country());
        }
        return table;
    }();
    return codes;
}

// "de_DE.UTF-8@euro" -> "DE"; "C.UTF-8" -> "".
QString regionOfLocaleName(const QByteArray& name)
{
    const QByteArray withoutModifiers = name.split('@').front().split('.').front();
    const int underscore = withoutModifiers.indexOf('_');
    // A name with no underscore, such as "en" or "C", gives an empty region.
    return underscore < 0 ? QString() : QString::fromLatin1(withoutModifiers.mid(underscore + 1));
}

} // namespace

// The first non-empty variable of LC_ALL, LC_CTYPE and LANG decides. When it has no region, the
// later ones are not consulted: LC_ALL="C" with LANG="de_DE" gives the fallback.
QLocale::Country Region::country(bool anyCountryFallback)
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return countryFromCode(regionOfLocaleName(value), anyCountryFallback);
    }
    return countryFromCode(QString(), anyCountryFallback);
}

QLocale::Country Region::countryFromCode(const QString& code, bool anyCountryFallback)
{
    // The fallback is AnyCountry or the system locale's country. A code that is not 2 or 3
    // characters long goes straight to it. The look-up upper-cases the code, so "de" matches "DE".
    const QLocale::Country fallback = anyCountryFallback ? QLocale::AnyCountry : QLocale::system().country();
    if (code.size() != 2 && code.size() != 3)
        return fallback;
    return countryCodes().value(code.toUpper(), fallback);
}

} // namespace Base
