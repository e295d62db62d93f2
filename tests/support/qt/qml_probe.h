#pragma once
// QML in tests: objects made from QML text, and a recorder of every warning
// Qt and the engines print meanwhile (a test fails on any it did not expect).
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace framory::test {

// An object made from QML text; null (and the errors in *errors) when the
// text does not compile or create.
inline std::unique_ptr<QObject> createFromQml(QQmlEngine& engine, const QString& qml, QString* errors = nullptr)
{
    QQmlComponent component(&engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/test/Probe.qml")));
    std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
    if (errors)
        *errors = component.errorString();
    return object;
}

// Collects warnings (not debug or info lines) while it exists; one at a time.
class QmlWarnings {
public:
    QmlWarnings() : previous_(qInstallMessageHandler(&QmlWarnings::record)) { list().clear(); }
    ~QmlWarnings() { qInstallMessageHandler(previous_); }
    QmlWarnings(const QmlWarnings&) = delete;
    QmlWarnings& operator=(const QmlWarnings&) = delete;

    // Also the engine's own warnings signal.
    void watch(QQmlEngine& engine)
    {
        QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
            for (const QQmlError& w : warnings)
                list() << w.toString();
        });
    }

    static QStringList& list()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            list() << text;
    }

    QtMessageHandler previous_;
};

} // namespace framory::test
