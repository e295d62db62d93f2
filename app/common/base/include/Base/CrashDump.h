#pragma once
// Base::CrashDump: crash reporting of the process. Keeps the crash database
// folder (reports pending and completed), writes a report when the process
// dies of a fatal signal, starts an out-of-process crash handler when one is
// installed, fetches the crash settings for the next start, and keeps the
// user's choice whether log files may go with a report. All operations are
// static; the object carries the properties (QML: the singleton "CrashDump").
#include "Base/SafeSingleton.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>

#include <unordered_map>

namespace Base {

class RequestRunner;

class CrashDump : public SafeSingleton<CrashDump> {
    Q_OBJECT
    Q_PROPERTY(Base::CrashDump::SendAttachments sendCrashAttachments READ canSendCrashAttachments WRITE
                   setSendCrashAttachments NOTIFY sendCrashAttachmentsChanged)
    Q_PROPERTY(int numberOfCrashes READ numberOfCrashes CONSTANT)
public:
    enum SendAttachments { Uninitialized = 0, Send = 1, DoNotSend = 2 };
    Q_ENUM(SendAttachments)

    struct TextHash {
        size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    using Attachments = std::unordered_map<QString, QString, TextHash>;   // name -> file path

    // Opens the database, counts its reports (once per process), arms the
    // fatal-signal report and starts the crash handler, if one is installed.
    // `serverUrl` is the upload address unless the settings hold another.
    static void init(const QString& databaseFolder, const QString& serverUrl, const Attachments& attachments);
    // Fetches the crash settings document; what it says applies at the next
    // start. An empty address contacts nothing.
    static void updateSettings(const QSharedPointer<RequestRunner>& runner, const QString& settingsUrl);

    static SendAttachments canSendCrashAttachments();
    static void setSendCrashAttachments(SendAttachments send);
    // Pending plus completed reports found by init.
    static int numberOfCrashes();

signals:
    void sendCrashAttachmentsChanged();

protected:
    CrashDump() = default;
};

} // namespace Base
