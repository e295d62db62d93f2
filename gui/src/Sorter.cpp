// Gui::Sorter
#include "Gui/Sorter.h"

namespace Gui {

Sorter::Sorter(const QString& name, Comparison&& comparison, boost::optional<int> key, QObject* parent)
    : QObject(parent), name_(name), comparison_(std::move(comparison)), key_(key)
{
}

bool Sorter::lessThen(QObject* left, QObject* right) const
{
    // The comparison must be a strict weak ordering, because QSortFilterProxyModel sorts with it
    // through lessThan.
    return comparison_(left, right);
}

SorterDescription Sorter::description() const
{
    // Until setDescription is called, a default-constructed SorterDescription is returned.
    return description_.value_or(SorterDescription());
}

void Sorter::setDescription(const QString& title, const QString& text)
{
    description_ = SorterDescription(title, text);
}

void Sorter::setEnabled(bool enabled)
{
    // sorterChanged fires only on a real change of the enabled state.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit sorterChanged();
}

} // namespace Gui
