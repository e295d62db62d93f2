#pragma once
// Gui::OSX::MacDock: the application's dock icon and the light or dark
// interface style. On Linux there is no dock to switch: the icon state is
// kept for whoever asks, and the style is the application palette's.
#include <QObject>

namespace Gui::OSX {

class MacDock : public QObject {
    Q_OBJECT
public:
    // The process-wide dock object (a child of the application object),
    // made again when the previous one is gone.
    static MacDock* instance();

    static void showIcon();
    static void hideIcon();
    // Whether the icon is meant to be shown (true until hideIcon).
    static bool isIconVisible();
    // Dark style: the palette's window colour has a lightness below 128.
    static bool isDockBlack();

    explicit MacDock(QObject* parent = nullptr);

signals:
    // The interface style may have changed; isDockBlack tells the new one.
    void dockColorChanged();

public slots:
    void emitDockColorChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Gui::OSX
