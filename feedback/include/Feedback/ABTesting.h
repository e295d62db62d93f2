#pragma once
// Feedback::ABTesting: places this installation in one group of each A/B
// experiment, from a random number drawn once per installation and kept in
// "AB Tesing/id" (spelled so). Made at start-up with -1 (the stored number,
// or a new one); knows the registered experiments (ABExperimentRegistrator)
// and those added later. The static operations act on the one object.
#include "Base/SafeSingleton.h"
#include "Feedback/ABExperiment.h"

#include <QString>
#include <QStringList>

namespace Feedback {

class ABTesting : public Base::SafeSingletonWithArgs<ABTesting> {
    Q_OBJECT
public:
    // Sets (or replaces) an experiment's group names.
    static void addExperiment(const QString& name, const QStringList& groups);
    // Forgets an experiment; an unknown name does nothing.
    static void removeExperiment(const QString& name);
    // This installation's group of the experiment: the number range split in
    // equal slices, in list order, the top numbers in the last slice; -1
    // when the experiment is unknown or has no groups, or the service does
    // not exist.
    static int group(const QString& name);
    // The name of that group; "" where group gives -1.
    static QString groupName(const QString& name);
    static QString groupName(const ABExperiment& experiment);

    quint32 installationNumber() const { return number_; }

protected:
    // A negative number means: the stored one, or a new one (then stored).
    explicit ABTesting(int number);

private:
    const quint32 number_;
    ABExperimentRegistrator::Experiments experiments_;
};

} // namespace Feedback
