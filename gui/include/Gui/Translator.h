#pragma once
// Gui::Translator: the interface-language switcher QML sees (singleton
// "Translator"): the base translator plus a list of the languages under their
// own names, headed by "System", that applies the language chosen in it.
#include "Gui/BaseTranslator.h"

namespace Gui {

class ListModelWithIndex;

class Translator : public BaseTranslator {
    Q_OBJECT
    Q_PROPERTY(QObject* languageList READ languageList CONSTANT)
public:
    Translator(const QString& prefix, const QString& language, const QString& binDir = QString());
    ~Translator() override;

    // Makes the process-wide translator (once) and deletes it with the
    // application object.
    static void initialize(const QString& prefix, const QString& language);
    // Null before initialize and after the application object is gone.
    static Translator* instance();
    static void deleter();

    // A ListModelWithIndex of display names; position i is languages()[i].
    QObject* languageList() const;

    // The name a language code is shown under ("de" -> "Deutsch"); "" for a
    // code outside the table.
    static QString displayName(const QString& code);

protected slots:
    void onLanguageChanged();

private:
    void languageChosen();

    ListModelWithIndex* languageList_ = nullptr;
};

} // namespace Gui
