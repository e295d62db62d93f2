#pragma once
// Feedback::ABTesting: places this installation in one group of each A/B
// experiment, from a random number drawn once per installation and kept in
// "AB Tesing/id" (spelled so).
#include "Base/SafeSingleton.h"

#include <QString>
#include <QStringList>

namespace Feedback {

class ABTesting : public Base::SafeSingletonWithArgs<ABTesting> {
    Q_OBJECT
public:
    // Registers (or replaces) an experiment and its group names.
    static void addExperiment(const QString& name, const QStringList& groups);
    // This installation's group of the experiment: the number range split in
    // equal slices, in list order; -1 when the experiment is unknown or has
    // no groups, or the service does not exist.
    static int group(const QString& name);

    quint32 installationNumber() const { return number_; }

protected:
    // A negative number means: the stored one, or a new one (then stored).
    explicit ABTesting(int number);

private:
    const quint32 number_;
};

} // namespace Feedback
