#pragma once
// Base::Qml::ProxyImageProvider: what a QML engine is given in place of a
// shared image provider. The engine deletes the proxy with itself; the
// target, shared by several views, stays.
#include <QQuickImageProvider>

namespace Base::Qml {

class ProxyImageProvider : public QQuickImageProvider {
public:
    // `target` must outlive the proxy.
    explicit ProxyImageProvider(QQuickImageProvider* target);
    ~ProxyImageProvider() override;

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QQuickImageProvider* target_;
};

} // namespace Base::Qml
