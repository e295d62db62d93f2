// Gui::ListModelWithIndex
#include "Gui/ListModelWithIndex.h"

namespace Gui {

ListModelWithIndex::ListModelWithIndex(const QVariantList& values) : values_(values) {}

void ListModelWithIndex::setIndex(int index)
{
    // Accepts -1 (no selection) through size - 1; the same index or one out of range is ignored.
    if (index < -1 || index == index_ || index >= values_.size())
        return;
    const int previous = index_;
    index_ = index;
    emit indexChanged(previous);
    emit valueChanged();
}

QStringList ListModelWithIndex::list() const
{
    QStringList texts;
    texts.reserve(values_.size());
    for (const QVariant& value : values_)
        texts.append(value.toString());
    return texts;
}

void ListModelWithIndex::setList(const QVariantList& values)
{
    // A shared or equal list changes nothing; equality of ComboBoxItemData elements depends on the
    // comparator registered for that type.
    if (values_.isSharedWith(values) || values_ == values)
        return;
    const QVariant oldValue = value();
    values_ = values;
    emit listChanged();
    emit variantListChanged();
    // A new list selects its first entry, or nothing when it is empty; setIndex then emits the
    // index and value signals.
    const int selection = values_.isEmpty() ? -1 : 0;
    if (selection != index_) {
        setIndex(selection);
        return;
    }
    // The selected position stayed, but what it holds may not have.
    if (value() != oldValue)
        emit valueChanged();
}

QVariant ListModelWithIndex::value() const
{
    // A null variant when nothing is selected.
    return index_ >= 0 && index_ < values_.size() ? values_.at(index_) : QVariant();
}

} // namespace Gui
