// Gui::Qml::RangeFunction, LinearFunc, SlowGrowthHyperbole
#include "Gui/Qml/RangeFunction.h"

#include <cmath>
#include <limits>

namespace Gui::Qml {
namespace {

// Stores `value` and emits when it moved by at least a double's epsilon.
template <typename Owner, typename Signal>
bool assign(double& field, double value, Owner* owner, Signal changed)
{
    // A difference under epsilon (about 2.2e-16) counts as no change, so nothing is stored or
    // emitted; the false return lets callers skip recomputing.
    if (std::abs(value - field) < std::numeric_limits<double>::epsilon())
        return false;
    field = value;
    // The signal is reached through a pointer to a member function, so one helper serves every
    // property of either class.
    emit(owner->*changed)();
    return true;
}

} // namespace

RangeFunction::RangeFunction(QObject* parent) : QObject(parent) {}

LinearFunc::LinearFunc(double a, double b) : a_(a), b_(b) {}

void LinearFunc::setA(double a)
{
    assign(a_, a, this, &LinearFunc::aChanged);
}

void LinearFunc::setB(double b)
{
    assign(b_, b, this, &LinearFunc::bChanged);
}

double LinearFunc::map(double x) const
{
    // Maps a percentage x in 0..100 linearly onto a..b; for example, a=10, b=30, x=50 gives 10 +
    // 20*50/100 = 20.
    return a_ + (b_ - a_) * x / 100;
}

double LinearFunc::reverse(double y) const
{
    // Solves map for x, so it requires a and b to differ.
    return (y - a_) * 100 / (b_ - a_);
}

SlowGrowthHyperbole::SlowGrowthHyperbole(double a, double b, double c, QObject* parent)
    : RangeFunction(parent), a_(a), b_(b), c_(c)
{
    // m_ and n_ are derived only from a, b and c, so they must be computed before map or reverse
    // is first used.
    recompute();
}

void SlowGrowthHyperbole::setA(double a)
{
    // Only a real change of a recomputes the curve; the same holds for b and c below.
    if (assign(a_, a, this, &SlowGrowthHyperbole::aChanged))
        recompute();
}

void SlowGrowthHyperbole::setB(double b)
{
    if (assign(b_, b, this, &SlowGrowthHyperbole::bChanged))
        recompute();
}

void SlowGrowthHyperbole::setC(double c)
{
    if (assign(c_, c, this, &SlowGrowthHyperbole::cChanged))
        recompute();
}

double SlowGrowthHyperbole::map(double x) const
{
    return (b_ - a_) / ((m_ - x) * c_) + n_;
}

double SlowGrowthHyperbole::reverse(double y) const
{
    // Solves map for x using the same m_ and n_, so it shares map's asymptote at x = m_.
    return m_ - (b_ - a_) / ((y - n_) * c_);
}

void SlowGrowthHyperbole::recompute()
{
    // The curve y = (b - a) / ((m - x) c) + n through (0, a) and (100, b).
    const double s = std::sqrt(1 / c_ + 25);
    const double d = (b_ - a_) * s;
    // Worked example with a=0, b=100, c=1: s=√26≈5.099 and d≈509.9, so m≈1000/9.9≈100.99 and
    // n≈-0.99; then map(0)=0, map(50)≈0.97 and map(100)=100, with the asymptote just past 100.
    m_ = 10 * (b_ - a_) / ((5 * a_ + d - 5 * b_) * c_);
    n_ = (5 * a_ + 5 * b_ - d) / 10;
}

} // namespace Gui::Qml
