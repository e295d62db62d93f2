// Mvvm::Qml::FilenameToIconConverter
#include "Mvvm/Qml/FilenameToIconConverter.h"

#include <QIcon>

namespace Mvvm::Qml {

// The base class receives the parent; the converter keeps no state of its own.
FilenameToIconConverter::FilenameToIconConverter(QObject* parent) : Base::PropertyValueConverter(parent) {}

// The object and property name are ignored, so the icon depends only on the value's text.
QVariant FilenameToIconConverter::convert(const QObject*, const QString&, const QVariant& value) const
{
    return QVariant::fromValue(QIcon(resourcePath(value.toString())));
}

// Example: "qrc:/image/a.png" becomes ":/image/a.png", the resource path form that QIcon loads.
// The replacement runs on a copy, so the argument is left unchanged.
QString FilenameToIconConverter::resourcePath(const QString& address)
{
    return QString(address).replace(QStringLiteral("qrc:/"), QStringLiteral(":/"));
}

} // namespace Mvvm::Qml
