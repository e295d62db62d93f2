// FirstFramePlugin: a QML module with no types for the start-up benchmark.
// Importing it into qmlscene arms the same first-frame report the program
// uses, so both are timed to the same event.
#include "Framory/FirstFrameReport.h"

#include <QQmlExtensionPlugin>
#include <QtQml>

class FirstFramePlugin : public QQmlExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char* uri) override { qmlRegisterModule(uri, 1, 0); }
    // On the engine's (GUI) thread, before the window exists.
    void initializeEngine(QQmlEngine*, const char*) override { Framory::FirstFrameReport::installIfRequested(); }
};

#include "first_frame_plugin.moc"
