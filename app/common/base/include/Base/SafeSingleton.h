#pragma once
// Base::SafeSingleton, Base::SafeSingletonWithArgs: process-wide service
// objects that live until the Qt application object goes away.
//
//     class AutoStart : public Base::SafeSingleton<AutoStart> { ... protected: AutoStart(); };
//     AutoStart::instance()->...;   // null once the application object is gone
//
// The object is deleted by a Qt post-routine when the application object is
// destroyed (singletons in reverse order of creation); instance() then reads
// null instead of dangling. Constructors may stay protected: the object is
// made as an orvane::MakeSharedHelper<T>. GUI thread only, apart from the
// first instance() of SafeSingleton, which is thread-safe.
#include "orvane/make_shared_helper.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <utility>

namespace Base {

template <typename T>
class SafeSingleton : public QObject {
public:
    // Created on the first call; null once destroyed, never created again.
    static T* instance() { return holder().object.data(); }

protected:
    explicit SafeSingleton(QObject* parent = nullptr) : QObject(parent) {}

private:
    struct Holder {
        Holder() : object(new orvane::MakeSharedHelper<T>())
        {
            qAddPostRoutine(&SafeSingleton::deleter);
        }
        // Never deletes: at program exit the object is long gone.
        QPointer<T> object;
    };

    static Holder& holder()
    {
        static Holder holder;
        return holder;
    }

    // Through QObject's virtual destructor: services may keep theirs protected.
    static void deleter() { delete static_cast<QObject*>(instance()); }
};

template <typename T>
class SafeSingletonWithArgs : public QObject {
public:
    // Creates the object unless a live one exists (then the arguments are
    // dropped and the existing object stays as it is).
    template <typename... Args>
    static void initialize(Args&&... args)
    {
        if (holder())
            return;
        holder() = new orvane::MakeSharedHelper<T>(std::forward<Args>(args)...);
        qAddPostRoutine(&SafeSingletonWithArgs::deleter);
    }

    // The live object, or null before initialize and after destruction.
    static T* instance() { return holder().data(); }

protected:
    explicit SafeSingletonWithArgs(QObject* parent = nullptr) : QObject(parent) {}

    // Makes `object` the live instance in place of the one held, which is
    // deleted; from then on `object` goes like one made by initialize.
    static void replaceInstance(T* object)
    {
        QObject* previous = holder().data();
        if (previous == object)
            return;
        holder() = object;
        delete previous;
        // A second registration finds nothing left to delete.
        qAddPostRoutine(&SafeSingletonWithArgs::deleter);
    }

private:
    static QPointer<T>& holder()
    {
        static QPointer<T> holder;
        return holder;
    }

    // Through QObject's virtual destructor: services may keep theirs protected.
    static void deleter() { delete static_cast<QObject*>(instance()); }
};

} // namespace Base
