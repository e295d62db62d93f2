#pragma once
// Gui::Qml::OSX::Extras: the text of the dock icon's badge (singleton
// "MacExtras"). Linux has no badge: the text is kept in memory.
#include <QObject>
#include <QString>

namespace Gui::Qml::OSX {

class Extras : public QObject {
    Q_OBJECT
public:
    explicit Extras(QObject* parent = nullptr);

    Q_INVOKABLE QString badgeLabelText() const;
    // An empty text removes the badge.
    Q_INVOKABLE void setBadgeLabelText(const QString& text);
};

} // namespace Gui::Qml::OSX
