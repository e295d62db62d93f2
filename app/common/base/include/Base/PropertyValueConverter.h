#pragma once
// Base::PropertyValueConverter: converts values on their way through a
// Base::PropertyBinding. The base class passes them unchanged; an invalid
// QVariant vetoes the write.
#include <QObject>
#include <QVariant>

namespace Base {

class PropertyValueConverter : public QObject {
    Q_OBJECT
public:
    explicit PropertyValueConverter(QObject* parent = nullptr);

    // Source value -> value for the destination property.
    virtual QVariant convert(const QObject* destination, const QString& destinationProperty,
                             const QVariant& value) const;
    // Destination value -> value for the source property.
    virtual QVariant convertBack(QObject* source, const QString& sourceProperty,
                                 const QVariant& value) const;
};

} // namespace Base
