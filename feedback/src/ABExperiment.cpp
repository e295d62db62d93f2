// Feedback::ABExperiment and the experiment registry.
#include "Feedback/ABExperiment.h"

#include <utility>

namespace Feedback {

// ABTesting copies this map when it is constructed, so a registration made after that does not
// reach it.
ABExperiment::ABExperiment(QString name, QStringList groups) : name_(std::move(name)), groups_(std::move(groups)) {}

ABExperimentRegistrator::ABExperimentRegistrator(const ABExperiment& experiment)
{
    staticExperiments().insert(experiment.name(), experiment.groups());
}

ABExperimentRegistrator::Experiments& ABExperimentRegistrator::staticExperiments()
{
    // Built on the first call, so registrators in any unit's static initialization find it
    // constructed.
    static Experiments experiments;
    return experiments;
}

} // namespace Feedback
