#pragma once
// Feedback::Communication: opens the user's mail program with a message to
// the maker's support mailbox, the application's name, version and operating
// system appended. Without a support address nothing opens. QML: the
// singleton "Communication" of "orvane.feedback".
#include <QObject>
#include <QString>

namespace Feedback {

class Communication : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a support address is configured: without one none of the mails
    // below opens, so views offer no such action.
    Q_INVOKABLE static bool hasSupportAddress();
    // Subject "(Problem) " + title.
    Q_INVOKABLE static void reportProblem(const QString& title, const QString& description);
    // Subject "Feedback".
    Q_INVOKABLE static void leaveFeedback(const QString& text = QString());
    // Subject "Question".
    Q_INVOKABLE static void askQuestion(const QString& text = QString());

    // The mail address with subject and body, both percent-encoded; "" when
    // `mailto` is "".
    static QString mailUrl(const QString& mailto, const QString& subject, const QString& body);
};

} // namespace Feedback
