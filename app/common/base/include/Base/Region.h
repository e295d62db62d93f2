#pragma once
// Base::Region: the country of the user's region setting.
#include <QLocale>
#include <QString>

namespace Base {

class Region {
public:
    Region() = delete;
    // The country named by the locale environment (LC_ALL, LC_CTYPE, LANG:
    // "de_DE.UTF-8" gives Germany). A missing or unknown code gives the
    // system locale's country, or AnyCountry when `anyCountryFallback`.
    static QLocale::Country country(bool anyCountryFallback);
    // The country of a two- or three-letter region code in any case; the
    // fallback as above for codes Qt's locale data does not know.
    static QLocale::Country countryFromCode(const QString& code, bool anyCountryFallback);
};

} // namespace Base
