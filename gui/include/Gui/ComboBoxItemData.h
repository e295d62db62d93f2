#pragma once
// Gui::ComboBoxItemData: one choice of a ListModelWithIndex with a label, the
// value the view model reads back and a description shown under the label.
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Gui {

class ComboBoxItemData {
    Q_GADGET
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
public:
    ComboBoxItemData() = default;
    ComboBoxItemData(const QString& label, const QVariant& value, const QString& description = {},
                     const QString& secondText = {}, bool flag = true);

    QString label() const { return label_; }
    QVariant value() const { return value_; }
    QString description() const { return description_; }
    QString secondText() const { return secondText_; }
    bool flag() const { return flag_; }

    // Registered as the converter to QString: a QVariant of this type reads
    // as its label.
    QString toString() const { return label_; }

    bool operator==(const ComboBoxItemData& other) const;
    bool operator!=(const ComboBoxItemData& other) const { return !(*this == other); }

private:
    QString label_;
    QVariant value_;
    QString description_;
    QString secondText_;
    bool flag_ = true;
};

} // namespace Gui

Q_DECLARE_METATYPE(Gui::ComboBoxItemData)
