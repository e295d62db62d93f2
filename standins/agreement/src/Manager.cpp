// Agreement::Manager: acceptance kept in the settings, no dialog.
#include "Agreement/Manager.h"

#include "Base/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace Agreement {

Manager::Manager(const QString& name, const QString& fileBaseName, unsigned version)
    : name_(name), fileBaseName_(fileBaseName), version_(QString::fromUcs4(&version, 1))
{
}

QString Manager::agreemeentKey() const
{
    return QStringLiteral("Agreement/%1_v%2").arg(name_, version_);
}

bool Manager::isAccepted() const
{
    return QSettings().value(agreemeentKey(), false).toBool();
}

QString Manager::agreementFile() const
{
    const QDir resources(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
    for (const QString& name : {fileBaseName_ + QStringLiteral(".txt"), fileBaseName_}) {
        const QFileInfo file(resources.filePath(name));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}

bool Manager::validate()
{
    if (isAccepted())
        return true;
    const QByteArray answer = qgetenv("FRAMORY_AGREEMENT_ANSWER");
    if (answer == "decline") {
        Base::Log::info(QStringLiteral("Agreement rejected"));
        return false;
    }
    if (answer == "accept") {
        QSettings().setValue(agreemeentKey(), true);
        Base::Log::info(QStringLiteral("Agreement accepted"));
        emit acceptedChanged();
        return true;
    }
    if (agreementFile().isEmpty()) {
        Base::Log::info(QStringLiteral("Agreement not found"));
        return true;
    }
    // Nothing to show it with: the run goes on and nothing is stored, so the
    // dialog of the real agreement service asks later.
    Base::Log::info(QStringLiteral("Agreement found; this build shows no agreement dialog"));
    return true;
}

} // namespace Agreement
