#pragma once
// Base::Application: the process's application object. Adds the
// single-instance channel (a 1024-byte shared-memory block that the first
// instance polls every second and a later launch writes one message into,
// then waits until it is taken), dockIconClicked on every re-activation
// after the first, and the Qt message handler that sends Qt's output into
// the application log.
#include <QApplication>
#include <QStringList>

#include <memory>

class QSharedMemory;
class QTimer;

namespace Base {

namespace Linux {
class InstanceLock;
}

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    // Claims the single-instance key: the first instance of the user creates
    // (or takes over the block of a crashed owner) and polls it; a later
    // launch finds a live owner and reports isRunning(). The key's files lie
    // in the user's own runtime folder (Linux::userRuntimeFolder); without
    // one, or facing another user's block, there is no channel.
    void initialize(const QString& key, bool installMessageHandler);
    bool isRunning() const { return running_; }
    // Writes "1" + UTF-8 message + NUL (cut at 1024 bytes) for the owner; false
    // in the owner itself or without a channel.
    bool sendMessage(const QString& message);

    enum class HandOver {
        Delivered,   // the owner took the message
        OwnerGone,   // the owner ended first: this process is the owner now
        NoAnswer     // the owner lives but took nothing in time (the message stays)
    };
    // A later launch's message, written (as sendMessage does) once no earlier
    // one waits in the block, then waited for until the owner takes it or
    // `timeoutMs` pass. An owner that ends, or stops polling as it quits,
    // before taking it leaves its place to this process, whose message is
    // then dropped (it goes on as the first instance: isRunning() false).
    HandOver handOver(const QString& message, int timeoutMs);

    static QStringList argumentList(int& argc, char** argv);
    // A received message as the argument list the sender joined with single
    // spaces. Whoever sent it is not trusted: parse the list as data (no
    // option of it runs anything) and drop what does not parse.
    static QStringList messageArguments(const QString& message);
    static Application* instance();

public slots:
    void checkForMessage();

signals:
    void messageAvailable(QString message);
    void dockIconClicked();

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<QSharedMemory> newBlockHandle() const;
    bool attachOwnBlock();
    bool createBlock();
    bool attachToLiveOwner();
    void becomeOwner();
    // Once the event loop ends no message is read: the next launch takes over.
    void stopServing();
    void writeMessage(const QString& message);
    char stateByte() const;

    bool initialized_ = false;
    bool running_ = false;
    QString keyFile_;
    std::unique_ptr<QSharedMemory> block_;
    QTimer* poll_ = nullptr;
    std::unique_ptr<Linux::InstanceLock> ownerLock_;
    std::unique_ptr<Linux::InstanceLock> blockLock_;   // held around every access to the block
};

} // namespace Base
