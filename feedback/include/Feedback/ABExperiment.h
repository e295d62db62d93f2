#pragma once
// Feedback::ABExperiment, Feedback::ABExperimentRegistrator: an A/B experiment
// (a name and its group names) and the process-wide registry that
// Feedback::ABTesting copies when it is made. A registrator object at
// namespace scope registers its experiment before main:
//
//     const Feedback::ABExperiment kBannerTest(QStringLiteral("banner"), {QStringLiteral("old"), QStringLiteral("new")});
//     const Feedback::ABExperimentRegistrator kBannerTestRegistrator(kBannerTest);
//     Feedback::ABTesting::groupName(kBannerTest);   // "old" or "new"
#include <QHash>
#include <QString>
#include <QStringList>

namespace Feedback {

class ABExperiment {
public:
    ABExperiment(QString name, QStringList groups);
    virtual ~ABExperiment() = default;

    virtual QString name() const { return name_; }
    virtual QStringList groups() const { return groups_; }

private:
    QString name_;
    QStringList groups_;
};

class ABExperimentRegistrator {
public:
    using Experiments = QHash<QString, QStringList>;

    // Adds (or replaces) the experiment in the registry.
    explicit ABExperimentRegistrator(const ABExperiment& experiment);

    // The registry: experiment name to group names.
    static Experiments& staticExperiments();
};

} // namespace Feedback
