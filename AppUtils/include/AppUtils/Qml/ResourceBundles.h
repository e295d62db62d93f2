#pragma once
// Registration of the QML resource bundles of the libraries below the
// application. A bundle in a static library is only in the program when its
// library is linked; registering one that is absent does nothing, registering
// one twice changes nothing.
#include <initializer_list>

namespace AppUtils::Qml {

using ResourceInit = int (*)();

// Calls each registration function that is linked in, in order.
void registerBundles(std::initializer_list<ResourceInit> bundles);

} // namespace AppUtils::Qml

// The bundles' own registration functions (made by the resource compiler).
// Weak: a library that is not built yet leaves its bundle's function null.
int qInitResources_baseqml() __attribute__((weak));
int qInitResources_GuiQml() __attribute__((weak));
int qInitResources_AppUtilsQml() __attribute__((weak));
int qInitResources_NotificationQml() __attribute__((weak));
int qInitResources_MarloImg() __attribute__((weak));
int qInitResources_MarloQml() __attribute__((weak));
int qInitResources_ZelvoQml() __attribute__((weak));
int qInitResources_ZelvoGui() __attribute__((weak));
int qInitResources_ZelvoImg() __attribute__((weak));
