#pragma once
// Mvvm::Qml::Linux::RecordingToolBar: the toolbar on Linux. X11 windows have
// no native toolbar, so nothing is shown; the items are kept as they were
// when added (a native toolbar also shows what it was built with), with the
// action so that a click can be played back.
#include "Mvvm/Qml/NativeToolBar.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWindow>

namespace Mvvm::Qml::Linux {

class RecordingToolBar : public NativeToolBar {
    Q_OBJECT
public:
    struct Item {
        enum Kind { FixedSpace, FlexibleSpace, Action };
        Kind kind = FixedSpace;
        QString text;     // the action's icon text ("&" and "..." removed)
        QString toolTip;
        QIcon icon;
        bool enabled = true;
        bool visible = true;
        QPointer<QAction> action;
    };

    explicit RecordingToolBar(QObject* parent);

    void setIconSize(IconSize size) override;
    void addSeparator() override;
    void addStandardItem(StandardItem item) override;
    void addAction(QAction* action) override;
    void showInWindow(QWindow* window) override;
    void removeFromWindow(QWindow* window) override;

    IconSize iconSize() const { return iconSize_; }
    const QVector<Item>& items() const { return items_; }
    // The window the toolbar is attached to; null when detached.
    QWindow* window() const { return window_; }

private:
    IconSize iconSize_ = IconSizeDefault;
    QVector<Item> items_;
    QPointer<QWindow> window_;
};

} // namespace Mvvm::Qml::Linux
