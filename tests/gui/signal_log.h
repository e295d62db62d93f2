#pragma once
// Records the names of watched signals in the order they are emitted.
#include <QObject>
#include <QStringList>

#include <initializer_list>

namespace framory::test {

class SignalLog {
public:
    template <typename Object, typename Signal>
    void watch(Object* object, Signal signal, const char* name)
    {
        QObject::connect(object, signal, &context_, [this, name] { names_ << QString::fromLatin1(name); });
    }

    // What was emitted since the last take.
    QStringList take()
    {
        QStringList taken = names_;
        names_.clear();
        return taken;
    }

private:
    QObject context_;
    QStringList names_;
};

} // namespace framory::test
