#pragma once
// Gui::OSX::MacScrollStyle: the system's preferred scroll bars for QML
// (singleton "MacScrollStyle" of "orvane.gui"). Linux desktops have no such
// setting: the style is Basic, and tests inject a system change.
#include <QObject>

#include <memory>

namespace Gui::OSX {

class MacScrollStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(Style style READ style NOTIFY styleChanged)
public:
    // Invisible: overlay bars shown only while scrolling; Basic: always shown.
    enum Style { Invisible = 0, Basic = 1 };
    Q_ENUM(Style)

    explicit MacScrollStyle(QObject* parent = nullptr);
    ~MacScrollStyle() override;

    Style style() const;

    // Test hook: the system's preferred style becomes `style` and every
    // object re-reads it, as after the system's change notification.
    static void setSystemStyleForTesting(Style style);

signals:
    void styleChanged();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Gui::OSX
