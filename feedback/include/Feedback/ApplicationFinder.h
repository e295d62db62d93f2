#pragma once
// Feedback::ApplicationFinder: where each version of the maker's applications
// is installed, in the store "ApplicationDirectories" that all applications
// of the organization share.
namespace Feedback {

class ApplicationFinder {
public:
    // Records this application's folder under "<name>/<version>/Directory".
    static void commitAppLaunch();
};

} // namespace Feedback
