#pragma once
// Base::Sandbox: keeps bookmarks of files and folders the user granted, so
// that access to them can be reopened in later runs, and counts the opened
// accesses of each. Bookmarks live in the settings group "Sandbox/resources"
// (key: Base64 of the path's UTF-8, URL-safe alphabet when the standard one
// gives a "/"; value: the bookmark bytes). QML: the
// singleton "Sandbox".
#include <QObject>
#include <QString>

namespace Base {

class Sandbox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens access to the resource through its bookmark, made and stored
    // first when there is none; true on success.
    Q_INVOKABLE static bool startAccessingResource(const QString& resource);
    // Closes one access; the last one closes the system access.
    Q_INVOKABLE static void stopAccessingResource(const QString& resource);
};

} // namespace Base
