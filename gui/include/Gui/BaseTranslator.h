#pragma once
// Gui::BaseTranslator: finds the translation catalogues the application
// ships (<appdir>/Resources/translation beside <appdir>/bin), applies an
// interface language by installing one QTranslator per catalogue, and keeps
// the choice under "locale" in the settings. The process-wide object is made
// and reached through Gui::Translator.
#include "Base/SafeSingleton.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QVector>

class QTranslator;

namespace Gui {

class BaseTranslator : public Base::SafeSingletonWithArgs<BaseTranslator> {
    Q_OBJECT
    // Always empty; binding it into a text re-evaluates the text whenever a
    // language is applied.
    Q_PROPERTY(QString emptyStr READ emptyStr NOTIFY languageChanged)
    Q_PROPERTY(QString currentLanguage READ currentLanguage WRITE setCurrentLanguage NOTIFY languageChanged)
public:
    // Settings key of the last language applied ("" = the system's).
    static constexpr char localeKey[] = "locale";

    // `prefix`: the product's catalogue prefix (files prefix_de.qm, ...);
    // `language`: the command line's choice, "" for the saved or the
    // system's; `binDir`: the folder of the executable (tests pass their own).
    BaseTranslator(const QString& prefix, const QString& language,
                   const QString& binDir = QString());

    QString emptyStr() const { return QString(); }
    QString currentLanguage() const { return currentLanguage_; }
    // Applies like a choice in the language list (not forced).
    void setCurrentLanguage(const QString& language);

    // Applies `language` ("" = the system's); an unknown code falls back to
    // "en" when shipped. Re-applies the current one only when forced.
    virtual void setLanguage(const QString& language, bool force);

    // Available codes, the system's ("") first: "", "de", "zh", "zh_tw", ...
    QStringList languages() const { return languages_; }
    // Catalogue names: x for a file x_en.qm.
    QStringList catalogues() const { return catalogues_; }
    QDir translationDirectory() const { return directory_; }

signals:
    void languageChanged();

private:
    QDir directory_;
    const QString prefix_;
    QStringList catalogues_;
    QString currentLanguage_;
    QVector<QTranslator*> translators_;
    QStringList languages_;
};

} // namespace Gui
