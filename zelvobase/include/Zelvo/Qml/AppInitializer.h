#pragma once
// Zelvo::Qml::AppInitializer: what every product of the family adds to the
// QML start-up: the reachability, advertisement and recommendation services,
// the family's and design kit's QML bundles, import paths and theme, and the
// hooks the product layer fills in.
#include "AppUtils/Qml/AppInitializer.h"

namespace Zelvo::Qml {

class AppInitializer : public AppUtils::Qml::AppInitializer {
public:
    using AppUtils::Qml::AppInitializer::AppInitializer;

    // Import paths of the family's modules and the design kit's theme.
    static void initZelvoDialog();

protected:
    void initSpecificLogging() override;
    void beforeSpecificQmlApplicationCreated() override;
    void initSpecificSingletons() override;
    void initSpecificQmlResources() override;

    virtual void initZelvoAppSingletons() {}
    virtual void initZelvoAppResources() {}
    virtual void initZelvoAppLogging() {}
    virtual void beforeSpecificZelvoApplicationCreated() {}
};

// Registers the family's seven bundles (those linked in).
void initZelvoResources();

} // namespace Zelvo::Qml
