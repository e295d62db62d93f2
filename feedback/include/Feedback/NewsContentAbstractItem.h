#pragma once
// Feedback::NewsContentAbstractItem: one element of a news slide; views
// compare its `type` with NewsContentAbstractItem.Button (QML: uncreatable
// type of "orvane.feedback").
#include <QObject>

namespace Feedback {

class NewsContentAbstractItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(Type type READ type CONSTANT)
public:
    enum Type { Button = 0 };
    Q_ENUM(Type)

    using QObject::QObject;

    virtual Type type() const = 0;
};

} // namespace Feedback
