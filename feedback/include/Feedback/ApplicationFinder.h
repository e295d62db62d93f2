#pragma once
// Feedback::ApplicationFinder: where each version of the maker's applications
// is installed, in the store "ApplicationDirectories" that all applications
// of the organization share ("<name>/<version>/Directory").
#include <QList>
#include <QString>

#include <boost/optional.hpp>

namespace Feedback {

struct AppSearchResult {
    QString version;
    QString directory;
};

class ApplicationFinder {
public:
    // Records this application's folder under its name and version.
    static void commitAppLaunch();
    // Every recorded version of the application (name compared exactly), in
    // the store's order.
    static QList<AppSearchResult> find(const QString& applicationName);
    // The newest recorded version whose folder still exists; the first of
    // equal versions.
    static boost::optional<AppSearchResult> findLastExistingVerstionOf(const QString& applicationName);
};

} // namespace Feedback
