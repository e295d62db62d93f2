// Gui::ComboBoxItemData
#include "Gui/ComboBoxItemData.h"

namespace Gui {

ComboBoxItemData::ComboBoxItemData(const QString& label, const QVariant& value, const QString& description,
                                   const QString& secondText, bool flag)
    : label_(label), value_(value), description_(description), secondText_(secondText), flag_(flag)
{
}

bool ComboBoxItemData::operator==(const ComboBoxItemData& other) const
{
    // Every field takes part, so items with the same label but another value, description, second
    // text or flag differ; QVariant comparisons of this type use this operator.
    return label_ == other.label_ && value_ == other.value_ && description_ == other.description_
           && secondText_ == other.secondText_ && flag_ == other.flag_;
}

} // namespace Gui
