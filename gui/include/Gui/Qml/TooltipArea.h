#pragma once
// Gui::Qml::TooltipArea: an item that shows its text as a tool tip once the
// mouse has rested on it for a second.
#include <QQuickItem>
#include <QString>

class QTimer;

namespace Gui::Qml {

class TooltipArea : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool containsMouse READ containsMouse NOTIFY containsMouseChanged)
public:
    static constexpr int delayMs = 1000;

    explicit TooltipArea(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool containsMouse() const { return containsMouse_; }

    // Shows `text` at the mouse position.
    Q_INVOKABLE void showToolTip(const QString& text);

signals:
    void textChanged();
    void containsMouseChanged();

public slots:
    void timeout();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    QString text_;
    bool containsMouse_ = false;
    // A child of the item: the hover delay.
    QTimer* timer_;
};

} // namespace Gui::Qml
