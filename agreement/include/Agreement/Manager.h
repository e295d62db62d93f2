#pragma once
// Agreement::Manager: whether the user accepted the end-user agreement, once
// per agreement version ("Agreement/<name>_v<version character>").
//
// `validate` shows the agreement text ("<base>.txt", else "<base>", in the
// application's Resources folder) in the modal AgreementView unless it was
// accepted before; without an agreement file the run goes on and nothing is
// stored (the application ships none). For process tests of the shell,
// FRAMORY_AGREEMENT_ANSWER set to "accept" or "decline" stands for the user's
// answer in the dialog.
#include "Base/SafeSingleton.h"

#include <QString>

namespace Agreement {

class Manager : public Base::SafeSingletonWithArgs<Manager> {
    Q_OBJECT
public:
    bool isAccepted() const;
    // True when the agreement counts as accepted; false when the user
    // declined (the application then quits).
    bool validate();
    // The settings key of this agreement version (spelled so).
    QString agreemeentKey() const;

signals:
    void acceptedChanged();

protected:
    // The version becomes a one-character text: version 1 is U+0001.
    Manager(const QString& name, const QString& fileBaseName, unsigned version = 1);

private:
    QString agreementFile() const;
    // Shows the dialog; whether the user accepted.
    bool askUser(const QString& file);
    void storeAcceptance();

    const QString name_;
    const QString fileBaseName_;
    const QString version_;
};

} // namespace Agreement
