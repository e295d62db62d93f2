// Gui::SliderModel
#include "Gui/SliderModel.h"

#include <cmath>

namespace Gui {
namespace {

constexpr double tolerance = 0.1;

bool same(double a, double b)
{
    // One fixed tolerance of 0.1 serves value, min and max, so a step of 5.0 to 5.05 is ignored.
    return std::abs(a - b) < tolerance;
}

} // namespace

SliderModel::SliderModel(double min, double max, double value, QObject* parent)
    : QObject(parent), min_(min), max_(max), value_(value)
{
}

void SliderModel::setValue(double value)
{
    // The value is not clamped to min_ or max_ here; only setMin and setMax pull it back inside.
    if (same(value, value_))
        return;
    value_ = value;
    emit valueChanged();
}

void SliderModel::setMin(double min)
{
    if (same(min, min_))
        return;
    min_ = min;
    emit minChanged();
    // Raising min above the value drags the value up to min, unless the gap is within tolerance;
    // value 3.0 with a new min of 3.05 keeps 3.0.
    if (min_ > value_ && !same(min_, value_)) {
        value_ = min_;
        emit valueChanged();
    }
}

void SliderModel::setMax(double max)
{
    if (same(max, max_))
        return;
    max_ = max;
    emit maxChanged();
    // This mirrors setMin: lowering max below the value pulls the value down to max.
    if (max_ < value_ && !same(max_, value_)) {
        value_ = max_;
        emit valueChanged();
    }
}

} // namespace Gui
