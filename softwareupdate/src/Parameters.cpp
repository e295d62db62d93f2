// SoftwareUpdate::Parameters: the three installer-run options.
#include "SoftwareUpdate/Parameters.h"

namespace SoftwareUpdate {

Parameters::Parameters(const QStringList& arguments)
{
    // Each option is given a value name, so each one takes a value, for example "--suinstall
    // /target/path". That includes sunolaunch and suupdated.
    for (const QString& name : {installParameter(), nolaunchParameter(), updatedParameter()})
        parser_.addOption(QCommandLineOption(name, QString(), name));
    // The application's own options are not known here: parse, never process.
    parser_.parse(arguments);
}

bool Parameters::isInstall() const
{
    return parser_.isSet(installParameter());
}

bool Parameters::isNoLaunch() const
{
    return parser_.isSet(nolaunchParameter());
}

bool Parameters::isUpdated() const
{
    return parser_.isSet(updatedParameter());
}

QString Parameters::installPath() const
{
    // The result is empty when the option is absent, and also when it is given an empty value.
    return isInstall() ? parser_.value(installParameter()) : QString();
}

// The names are public statics, so a caller can build the installer's command line with the same
// strings this parser expects.
QString Parameters::installParameter()
{
    return QStringLiteral("suinstall");
}

QString Parameters::nolaunchParameter()
{
    return QStringLiteral("sunolaunch");
}

QString Parameters::updatedParameter()
{
    return QStringLiteral("suupdated");
}

} // namespace SoftwareUpdate
