// Feedback::ABTesting: the installation number and the group slices.
#include "Feedback/ABTesting.h"

#include <QSettings>

#include <algorithm>
#include <random>

namespace Feedback {
namespace {

// The number persists under this key, so every run of this installation lands in the same groups.
constexpr char kNumberKey[] = "AB Tesing/id";
constexpr quint32 kNumberMax = 2147483647;

quint32 storedOrNewNumber(int given)
{
    // A non-negative argument is used as given and never stored; a negative one reads the stored
    // number or draws and stores a new one.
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

ABTesting::ABTesting(int number)
    : number_(storedOrNewNumber(number)), experiments_(ABExperimentRegistrator::staticExperiments())
{
}

void ABTesting::addExperiment(const QString& name, const QStringList& groups)
{
    if (ABTesting* testing = instance())
        testing->experiments_.insert(name, groups);
}

void ABTesting::removeExperiment(const QString& name)
{
    if (ABTesting* testing = instance())
        testing->experiments_.remove(name);
}

int ABTesting::group(const QString& name)
{
    const ABTesting* testing = instance();
    if (!testing)
        return -1;
    const auto it = testing->experiments_.constFind(name);
    // An empty group list would make the slice width below a division by zero, so it counts as no
    // experiment.
    if (it == testing->experiments_.cend() || it->isEmpty())
        return -1;
    // Example with 3 groups: the slice width is 2147483647 / 3 = 715827882; number 1000000000
    // gives group 1, and number 2147483647 gives 3, which is clamped to 2.
    const int count = it->size();
    // The top of the range would give `count` itself: it belongs to the last slice.
    return std::min(static_cast<int>(testing->number_ / (kNumberMax / count)), count - 1);
}

QString ABTesting::groupName(const QString& name)
{
    const int index = group(name);
    // group returns an index only when the instance exists and the list holds that index.
    return index < 0 ? QString() : instance()->experiments_.value(name).at(index);
}

QString ABTesting::groupName(const ABExperiment& experiment)
{
    return groupName(experiment.name());
}

} // namespace Feedback
