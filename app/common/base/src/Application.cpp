// Base::Application: single-instance channel, re-activation signal and the
// Qt message handler.
#include "Base/Application.h"

#include "Base/Linux/InstanceLock.h"
#include "Base/Log.h"

#include <QDeadlineTimer>
#include <QApplicationStateChangeEvent>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace Base {
namespace {

constexpr int blockSize = 1024;
constexpr char noMessage = '0';
constexpr char messageWaiting = '1';
constexpr int pollIntervalMs = 1000;
// How long a later launch waits for a live owner that is still making its block.
constexpr int ownerSetupWaitMs = 2000;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString text = QStringLiteral("%1 (%2:%3, %4)")
                             .arg(message, QString::fromLatin1(context.file), QString::number(context.line),
                                  QString::fromLatin1(context.function));
    switch (type) {
    case QtDebugMsg: Log::debug(text); break;
    case QtInfoMsg: Log::info(text); break;
    case QtWarningMsg: Log::warning(text); break;
    case QtCriticalMsg: Log::error(text); break;
    case QtFatalMsg:
        Log::fatal(text);
        std::abort();
    }
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application()
{
    initialized_ = false;
    Log::shutdown();
    sharedMemory_.detach();
    ownerLock_.reset();
}

void Application::initialize(const QString& key, bool installMessageHandler)
{
    if (initialized_)
        return;
    initialized_ = true;
    if (installMessageHandler)
        qInstallMessageHandler(messageHandler);

    sharedMemory_.setKey(key);
    ownerLock_ = std::make_unique<Linux::InstanceLock>(key);
    if (!ownerLock_->tryAcquire()) {
        running_ = attachToLiveOwner();
        if (!running_)
            qDebug("Unable to create single instance.");
        return;
    }
    // No live owner: a block still found was left by one that crashed.
    running_ = false;
    if (sharedMemory_.attach() || sharedMemory_.create(blockSize))
        becomeOwner();
    else
        qDebug("Unable to create single instance.");
}

bool Application::attachToLiveOwner()
{
    const QDeadlineTimer deadline(ownerSetupWaitMs);
    while (!sharedMemory_.attach()) {
        if (sharedMemory_.error() != QSharedMemory::NotFound || deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void Application::becomeOwner()
{
    sharedMemory_.lock();
    static_cast<char*>(sharedMemory_.data())[0] = noMessage;
    sharedMemory_.unlock();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &Application::checkForMessage);
    timer->start(pollIntervalMs);
}

bool Application::sendMessage(const QString& message)
{
    if (!running_)
        return false;
    QByteArray bytes(1, messageWaiting);
    bytes += message.toUtf8();
    bytes += '\0';
    sharedMemory_.lock();
    std::memcpy(sharedMemory_.data(), bytes.constData(), size_t(qMin(sharedMemory_.size(), bytes.size())));
    sharedMemory_.unlock();
    return true;
}

void Application::checkForMessage()
{
    if (!initialized_ || !sharedMemory_.isAttached())
        return;
    sharedMemory_.lock();
    const QByteArray block(static_cast<const char*>(sharedMemory_.constData()), sharedMemory_.size());
    sharedMemory_.unlock();
    if (block.isEmpty() || block.at(0) == noMessage)
        return;
    const int end = block.indexOf('\0', 1);
    emit messageAvailable(QString::fromUtf8(block.mid(1, end < 0 ? -1 : end - 1)));
    sharedMemory_.lock();
    static_cast<char*>(sharedMemory_.data())[0] = noMessage;
    sharedMemory_.unlock();
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationStateChange
        && static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive) {
        static bool activatedBefore = false;
        if (activatedBefore)
            emit dockIconClicked();
        activatedBefore = true;
    }
    return QApplication::event(event);
}

QStringList Application::argumentList(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QStringList Application::messageArguments(const QString& message)
{
    QString text = message;
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

Application* Application::instance()
{
    return static_cast<Application*>(QCoreApplication::instance());
}

} // namespace Base
