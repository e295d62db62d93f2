#pragma once
// Base::PropertyBinding: keeps a destination object's property equal to a
// source object's property, one way or both, through an optional converter.
//
// The binding watches a property through its NOTIFY signal or, for a
// Base::NotifyObject, through propertyChanged. Writes into the destination
// are made with its signals blocked, so nothing loops back. The binding ends
// (reset) when either object is destroyed.
#include "Base/SignalArgs.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Base {

class PropertyValueConverter;

class PropertyBinding : public QObject {
    Q_OBJECT
public:
    enum Mode {
        TwoWay = 0,         // source -> destination and back
        OneWay = 1,         // source -> destination
        OneWayToSource = 2, // destination -> source
    };
    Q_ENUM(Mode)

    // Both objects must be given. A null converter means values pass as they
    // are; a given converter is not owned.
    PropertyBinding(QObject* destination, const QString& destinationProperty, QObject* source,
                    const QString& sourceProperty, Mode mode,
                    PropertyValueConverter* converter = nullptr, QObject* parent = nullptr);
    ~PropertyBinding() override;

    // True when a value was written.
    bool updateDestination() const;
    bool updateSource() const;

public slots:
    void reset();

private slots:
    void propertyChanged();
    void propertyChanged(const Base::PropertyChangedSignalArgs& args);

private:
    void watch(QObject* object, const QString& property);

    QObject* source_ = nullptr;
    QObject* destination_ = nullptr;
    QString sourceProperty_;
    QString destinationProperty_;
    Mode mode_;
    QPointer<PropertyValueConverter> converter_;
};

} // namespace Base
