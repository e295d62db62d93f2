// Gui::OSX::MacScrollStyle, Gui::OSX::MacScrollStyle::Impl
#include "Gui/OSX/MacScrollStyle.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace Gui::OSX {
namespace {

// The desktop's preferred style; GUI thread only.
MacScrollStyle::Style systemStyle = MacScrollStyle::Basic;

} // namespace

// Follows the system style for one object and calls back on each change.
class MacScrollStyle::Impl {
public:
    explicit Impl(std::function<void()> changed) : changed_(std::move(changed))
    {
        live().push_back(this);
        scrollCallback();
    }
    ~Impl() { live().erase(std::remove(live().begin(), live().end(), this), live().end()); }

    Style style() const { return current_; }

    // The system announced a change: re-read, call back only on a real one.
    void scrollCallback()
    {
        if (systemStyle == current_)
            return;
        current_ = systemStyle;
        changed_();
    }

    static std::vector<Impl*>& live()
    {
        static std::vector<Impl*> impls;
        return impls;
    }

private:
    Style current_ = Basic;
    std::function<void()> changed_;
};

MacScrollStyle::MacScrollStyle(QObject* parent) : QObject(parent)
{
    QPointer<MacScrollStyle> self(this);
    impl_ = std::make_unique<Impl>([self] {
        if (self)
            emit self->styleChanged();
    });
}

MacScrollStyle::~MacScrollStyle() = default;

MacScrollStyle::Style MacScrollStyle::style() const
{
    return impl_->style();
}

void MacScrollStyle::setSystemStyleForTesting(Style style)
{
    systemStyle = style;
    // A copy: a slot may destroy an object while we walk.
    const std::vector<Impl*> impls = Impl::live();
    for (Impl* impl : impls)
        if (std::find(Impl::live().begin(), Impl::live().end(), impl) != Impl::live().end())
            impl->scrollCallback();
}

} // namespace Gui::OSX
