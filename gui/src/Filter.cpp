// Gui::Filter, Gui::SwitchFilter
#include "Gui/Filter.h"

namespace Gui {
namespace {

boost::optional<QString> optionalKey(const QString& key)
{
    // An empty key becomes none, and such a filter then reports no attributes.
    return key.isEmpty() ? boost::none : boost::make_optional(key);
}

} // namespace

Filter::Filter(const QString& name, const QString& key, QObject* parent)
    : QObject(parent), name_(name), key_(optionalKey(key))
{
}

FilterDescription Filter::description() const
{
    // Empty title and text when no description was set.
    return description_.value_or(FilterDescription());
}

void Filter::setDescription(const QString& title, const QString& text)
{
    description_ = FilterDescription(title, text);
}

SwitchFilter::SwitchFilter(const QString& name, Predicate&& predicate, const QString& key, QObject* parent)
    : Filter(name, key, parent), predicate_(std::move(predicate))
{
}

QString SwitchFilter::type() const
{
    return QStringLiteral("switchfilter");
}

void SwitchFilter::setEnabled(bool enabled)
{
    // An unchanged state emits nothing, so models re-filter only on a real switch.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit filterChanged();
}

bool SwitchFilter::filter(QObject* item) const
{
    return predicate_(item);
}

void SwitchFilter::reset()
{
    // Resetting a switch filter means turning it off.
    setEnabled(false);
}

Filter::Attributes SwitchFilter::attributes() const
{
    if (!key())
        return {};
    // One pair of the key and "true" or "false", e.g. key "new" while enabled gives {"new",
    // "true"}.
    return {{key()->toStdString(), enabled_ ? "true" : "false"}};
}

} // namespace Gui
