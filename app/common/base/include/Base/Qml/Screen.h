#pragma once
// Base::Qml::Screen: follows a window from screen to screen and publishes the
// device pixel ratio of the screen it is on.
#include <QObject>
#include <QPointer>

class QScreen;
class QWindow;

namespace Base::Qml {

class Screen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio NOTIFY devicePixelRatioChanged)
public:
    explicit Screen(QObject* parent = nullptr);
    ~Screen() override;

    QWindow* window() const;
    void setWindow(QWindow* window);

    // The tracked screen's ratio; without one the application's; without an
    // application 1.0. Never cached: every read asks again.
    double devicePixelRatio() const;

signals:
    void windowChanged();
    // On every window change, screen change and geometry change of the
    // tracked screen, whether the value changed or not.
    void devicePixelRatioChanged();

protected slots:
    void resetScreen();
    void updateProperties();

private:
    QPointer<QWindow> window_;
    QPointer<QScreen> screen_;
};

} // namespace Base::Qml
