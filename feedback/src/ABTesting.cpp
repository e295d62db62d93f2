// Feedback::ABTesting: the installation number and the group slices.
#include "Feedback/ABTesting.h"

#include <QHash>
#include <QSettings>

#include <algorithm>
#include <random>

namespace Feedback {
namespace {

constexpr char kNumberKey[] = "AB Tesing/id";
constexpr quint32 kNumberMax = 2147483647;

QHash<QString, QStringList>& experiments()
{
    static QHash<QString, QStringList> registered;
    return registered;
}

quint32 storedOrNewNumber(int given)
{
    if (given >= 0)
        return static_cast<quint32>(given);
    QSettings settings;
    if (settings.contains(QLatin1String(kNumberKey)))
        return std::min(settings.value(QLatin1String(kNumberKey)).toUInt(), kNumberMax);
    std::mt19937 generator(std::random_device("/dev/urandom")());
    const quint32 drawn = std::uniform_int_distribution<quint32>(0, kNumberMax)(generator);
    settings.setValue(QLatin1String(kNumberKey), drawn);
    return drawn;
}

} // namespace

ABTesting::ABTesting(int number) : number_(storedOrNewNumber(number)) {}

void ABTesting::addExperiment(const QString& name, const QStringList& groups)
{
    experiments().insert(name, groups);
}

int ABTesting::group(const QString& name)
{
    const ABTesting* testing = instance();
    const auto it = experiments().constFind(name);
    if (!testing || it == experiments().cend() || it->isEmpty())
        return -1;
    const int count = it->size();
    // The top of the range would give `count` itself: it belongs to the last slice.
    return std::min(static_cast<int>(testing->number_ / (kNumberMax / count)), count - 1);
}

} // namespace Feedback
