#pragma once
// An application folder with translation catalogues compiled by lrelease:
// <tmp>/bin and <tmp>/Resources/translation, and the settings in a folder of
// their own. Catalogue "x" (the product's, prefix "x") ships en, de, eo (a
// code without a display name), zh and zh_TW; catalogue "y" ships en and de.
#include "support/temp_dir.h"

#include <QString>

namespace framory::test {

class TranslationFixture {
public:
    // `withCatalogues` false leaves the translation folder empty.
    explicit TranslationFixture(bool withCatalogues = true);
    ~TranslationFixture();

    QString binDir() const;
    QString translationDir() const;

    // Sets the saved "locale" ("" included); null removes it.
    void saveLocale(const QString& language) const;
    QString savedLocale() const;
    bool hasSavedLocale() const;

private:
    TempDir folder_;
};

// The text of "Hello" (catalogue x) and "Bye" (catalogue y) as installed now.
QString hello();
QString bye();

} // namespace framory::test
