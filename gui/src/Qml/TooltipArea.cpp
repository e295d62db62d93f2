// Gui::Qml::TooltipArea
#include "Gui/Qml/TooltipArea.h"

#include <QCursor>
#include <QTimer>
#include <QToolTip>

namespace Gui::Qml {

TooltipArea::TooltipArea(QQuickItem* parent) : QQuickItem(parent), timer_(new QTimer(this))
{
    // A QQuickItem receives no hover events by default, so without this line the enter and leave
    // handlers below never run.
    setAcceptHoverEvents(true);
    // The timer is single shot, so each hover shows the tooltip once after the delay rather than
    // repeatedly.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TooltipArea::timeout);
}

void TooltipArea::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}

void TooltipArea::showToolTip(const QString& text)
{
    // The tooltip appears at the cursor position when the timer fires, not where the hover began.
    QToolTip::showText(QCursor::pos(), text);
}

void TooltipArea::timeout()
{
    // This reads text_ when the timer fires, so a setText call during the delay is what gets
    // shown.
    showToolTip(text_);
}

void TooltipArea::hoverEnterEvent(QHoverEvent* event)
{
    timer_->start(delayMs);
    containsMouse_ = true;
    emit containsMouseChanged();
    QQuickItem::hoverEnterEvent(event);
}

void TooltipArea::hoverLeaveEvent(QHoverEvent* event)
{
    // Leaving before delayMs has passed cancels the pending tooltip.
    timer_->stop();
    containsMouse_ = false;
    emit containsMouseChanged();
    QQuickItem::hoverLeaveEvent(event);
}

} // namespace Gui::Qml
