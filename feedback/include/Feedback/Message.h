#pragma once
// Feedback::MessageAction, Feedback::Message: one message of the remote
// message feed with its buttons.
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

namespace Feedback {

struct MessageAction {
    QString title;
    QString url;
};

struct Message {
    QString id;
    QString title;
    QString content;
    bool permanent = false;
    QList<MessageAction> actions;
    QMap<QString, QString> attributes;
};

} // namespace Feedback

Q_DECLARE_METATYPE(Feedback::MessageAction)
Q_DECLARE_METATYPE(Feedback::Message)
