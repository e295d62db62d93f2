// Base::PropertyBinding
#include "Base/PropertyBinding.h"

#include "Base/PropertyValueConverter.h"
#include "Base/SignalBlocker.h"

#include <QMetaProperty>

namespace Base {

// When no converter is given, a default one parented to the binding is made. The destruction of
// either object resets the binding. For TwoWay, only the source-to-destination copy runs at
// construction, so the source wins. OneWayToSource copies the destination into the source at once.
PropertyBinding::PropertyBinding(QObject* destination, const QString& destinationProperty,
                                 QObject* source, const QString& sourceProperty, Mode mode,
                                 PropertyValueConverter* converter, QObject* parent)
    : QObject(parent), source_(source), destination_(destination), sourceProperty_(sourceProperty),
      destinationProperty_(destinationProperty), mode_(mode), converter_(converter)
{
    if (!converter_)
        converter_ = new PropertyValueConverter(this);
    connect(source_, &QObject::destroyed, this, &PropertyBinding::reset);
    connect(destination_, &QObject::destroyed, this, &PropertyBinding::reset);
    if (mode_ == TwoWay || mode_ == OneWay) {
        watch(source_, sourceProperty_);
        updateDestination();
    }
    if (mode_ == TwoWay || mode_ == OneWayToSource) {
        watch(destination_, destinationProperty_);
        if (mode_ == OneWayToSource)
            updateSource();
    }
}

PropertyBinding::~PropertyBinding()
{
    reset();
}

// The property's own notify signal is preferred and is routed to the argument-less propertyChanged
// slot, found by its name. Otherwise a NotifyObject's general signal with arguments is used. A
// property with neither is never watched and gets only the first copy.
void PropertyBinding::watch(QObject* object, const QString& property)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(property.toLatin1().constData());
    if (index >= 0 && meta->property(index).hasNotifySignal()) {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("propertyChanged()"));
        connect(object, meta->property(index).notifySignal(), this, slot);
    } else if (object->inherits("Base::NotifyObject")) {
        connect(object, SIGNAL(propertyChanged(Base::PropertyChangedSignalArgs)), this,
                SLOT(propertyChanged(Base::PropertyChangedSignalArgs)));
    }
}

// The destination's signals are blocked during the write, so its notify signal does not fire. In
// TwoWay mode this keeps the write from bouncing back through updateSource. An invalid converted
// value writes nothing and returns false.
bool PropertyBinding::updateDestination() const
{
    if (mode_ == OneWayToSource || !source_ || !destination_)
        return false;
    SignalBlocker blocker(destination_);
    QVariant value = source_->property(sourceProperty_.toLatin1().constData());
    if (converter_)
        value = converter_->convert(destination_, destinationProperty_, value);
    if (!value.isValid())
        return false;
    destination_->setProperty(destinationProperty_.toLatin1().constData(), value);
    return true;
}

// In TwoWay mode the source's notify signal then calls updateDestination. That call writes under
// blocked signals, so the round trip ends there.
bool PropertyBinding::updateSource() const
{
    if (mode_ == OneWay || !source_ || !destination_)
        return false;
    QVariant value = destination_->property(destinationProperty_.toLatin1().constData());
    if (converter_)
        value = converter_->convertBack(source_, sourceProperty_, value);
    if (!value.isValid())
        return false;
    // Not blocked: the source's observers must see the change.
    source_->setProperty(sourceProperty_.toLatin1().constData(), value);
    return true;
}

// sender() tells which side changed. After reset both pointers are null, so no sender matches and
// nothing happens.
void PropertyBinding::propertyChanged()
{
    if (sender() == source_)
        updateDestination();
    else if (sender() == destination_)
        updateSource();
}

void PropertyBinding::propertyChanged(const PropertyChangedSignalArgs& args)
{
    // Both tests, so a binding between two properties of one object works.
    if (args.sender() == source_ && args.property() == sourceProperty_) {
        updateDestination();
        return;
    }
    if (args.sender() == destination_ && args.property() == destinationProperty_)
        updateSource();
}

// Both pointers are cleared together, so the guard makes a second call a no-op, as when the
// destructor follows a destroyed signal. Every connection from either object to the binding is
// dropped.
void PropertyBinding::reset()
{
    if (!source_ || !destination_)
        return;
    disconnect(source_, nullptr, this, nullptr);
    disconnect(destination_, nullptr, this, nullptr);
    source_ = nullptr;
    destination_ = nullptr;
    sourceProperty_.clear();
    destinationProperty_.clear();
}

} // namespace Base
