#pragma once
// Mvvm::Qml::FilenameToIconConverter: turns a QML image address into a QIcon
// for a bound QAction ("qrc:/image/a.png" is loaded from ":/image/a.png").
#include "Base/PropertyValueConverter.h"

namespace Mvvm::Qml {

class FilenameToIconConverter : public Base::PropertyValueConverter {
    Q_OBJECT
public:
    explicit FilenameToIconConverter(QObject* parent = nullptr);

    QVariant convert(const QObject* destination, const QString& destinationProperty,
                     const QVariant& value) const override;

    // The resource form of a QML address: every "qrc:/" becomes ":/".
    static QString resourcePath(const QString& address);
};

} // namespace Mvvm::Qml
