#pragma once
// Base::Dispatch: delivers calls from any thread to a QObject's own thread.
//
// SDK callbacks run on their own threads (render thread, loading pools, HTTP
// I/O); Qt objects may only be touched on the thread they live on. A view
// model hands the SDK
//
//     Base::Dispatch::executableInContextThread(this, Base::Dispatch::bind(&Model::onProgress, this))
//
// and onProgress then runs later on the model's thread, with copies of the
// arguments, in the order the calls were made from one thread, and never
// once the model is gone.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Base::Dispatch {

// Posts `call` (no arguments) to the context object's thread. Always queued,
// even when the caller runs on that thread already. Dropped when the context
// is gone now or when the call comes due.
template <typename Call>
void executeInContextThread(const QPointer<QObject>& context, Call&& call)
{
    // Read the guard once for the check and the posting: a context that dies
    // after this is covered by the check at delivery.
    QObject* target = context.data();
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target,
        [guard = context, call = std::forward<Call>(call)]() mutable {
            if (guard)
                call();
        },
        Qt::QueuedConnection);
}

// The function object of executableInContextThread: callable on any thread
// with whatever arguments the stored callable accepts.
template <typename Function>
class ContextCall {
public:
    ContextCall(QObject* context, Function function)
        : context_(context), function_(std::move(function))
    {
    }

    template <typename... Args>
    void operator()(Args&&... args) const
    {
        // Decayed copies: a reference argument is copied, a temporary is moved
        // in, so a shared_ptr passed by value keeps its object alive until
        // the call has run or been dropped.
        executeInContextThread(
            context_,
            [function = function_,
             arguments = std::tuple<std::decay_t<Args>...>(std::forward<Args>(args)...)]() mutable {
                std::apply(function, arguments);
            });
    }

private:
    QPointer<QObject> context_;
    Function function_;
};

template <typename Function>
ContextCall<std::decay_t<Function>> executableInContextThread(QObject* context, Function&& function)
{
    return ContextCall<std::decay_t<Function>>(context, std::forward<Function>(function));
}

// A callable that calls `method` on `object`. It does not guard the object:
// the context given to executableInContextThread must be that object or its
// owner.
template <typename Method, typename Object>
auto bind(Method method, Object* object)
{
    return [method, object](auto&&... args) {
        return std::invoke(method, object, std::forward<decltype(args)>(args)...);
    };
}

} // namespace Base::Dispatch
