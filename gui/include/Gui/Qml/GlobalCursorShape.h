#pragma once
// Gui::Qml::GlobalCursorShape: the application-wide cursor for QML controls
// (singleton "GlobalCursorShape"). Override cursors stack: every set needs
// its restore.
#include <QObject>

namespace Gui::Qml {

class GlobalCursorShape : public QObject {
    Q_OBJECT
public:
    explicit GlobalCursorShape(QObject* parent = nullptr);

    Q_INVOKABLE void setGlobalCursorShape(Qt::CursorShape shape);
    // Removes the latest override; nothing when there is none.
    Q_INVOKABLE void restoreCursorShape();
};

} // namespace Gui::Qml
