// Gui::RangeModel
#include "Gui/RangeModel.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace Gui {
namespace {

// fuzzyEqual uses this tolerance when decimals are allowed and wholeTolerance otherwise.
constexpr double decimalTolerance = 0.001;
constexpr double wholeTolerance = 0.1;
// range() reports a bound only when it lies more than this margin inside its limit.
constexpr double rangeMargin = 0.5;

// Two decimals as the text field shows them: 1.23456 -> 1.23.
double twoDecimals(double value)
{
    return QString::number(value, 'f', 2).toDouble();
}

} // namespace

RangeModel::RangeModel(double min, double max, bool maxDefined, bool doublePermitted, QObject* parent)
    : QObject(parent), min_(min), max_(max), maxDefined_(maxDefined), doublePermitted_(doublePermitted), left_(min),
      right_(max)
{
}

double RangeModel::leftValue() const
{
    // In whole-number mode left is floored and right is ceiled, so the shown interval never
    // shrinks; for example, 2.7..7.2 shows as 2..8.
    return doublePermitted_ ? twoDecimals(left_) : std::floor(left_);
}

double RangeModel::rightValue() const
{
    return doublePermitted_ ? twoDecimals(right_) : std::ceil(right_);
}

void RangeModel::setLeftValue(double value)
{
    // A change within tolerance is dropped before clamping, so such a value is never clamped or
    // stored.
    if (fuzzyEqual(value, left_))
        return;
    // Left is clamped only against min_, not against right_.
    left_ = std::max(value, min_);
    emit leftValueChanged();
    // setChanged follows each side's change so that anything bound to isSet re-reads it.
    emit setChanged();
}

void RangeModel::setRightValue(double value)
{
    if (fuzzyEqual(value, right_))
        return;
    right_ = std::min(value, max_);
    emit rightValueChanged();
    emit setChanged();
}

void RangeModel::fromValues(double left, double right)
{
    // Both sides are clamped first and then compared one by one, so an unchanged side emits
    // nothing, while changing both sides emits setChanged twice.
    const double newLeft = std::max(min_, left);
    const double newRight = std::min(max_, right);
    if (!fuzzyEqual(newLeft, left_)) {
        left_ = newLeft;
        emit leftValueChanged();
        emit setChanged();
    }
    if (!fuzzyEqual(newRight, right_)) {
        right_ = newRight;
        emit rightValueChanged();
        emit setChanged();
    }
}

void RangeModel::reset()
{
    // All three signals fire even when both sides already sit at their limits.
    left_ = min_;
    right_ = max_;
    emit leftValueChanged();
    emit rightValueChanged();
    emit setChanged();
}

bool RangeModel::isSet() const
{
    // The range counts as unset only when both sides are within tolerance of their limits.
    return !(fuzzyEqual(right_, max_) && fuzzyEqual(left_, min_));
}

bool RangeModel::fuzzyEqual(double a, double b) const
{
    return std::abs(a - b) < (doublePermitted_ ? decimalTolerance : wholeTolerance);
}

std::pair<boost::optional<double>, boost::optional<double>> RangeModel::range() const
{
    std::pair<boost::optional<double>, boost::optional<double>> limits;
    // Worked example with min 0: a left of 0.4 stays unreported because 0.4 is not above 0.5,
    // while 0.6 is reported; an empty optional means there is no bound on that side.
    if (left_ > min_ + rangeMargin)
        limits.first = left_;
    if (right_ < max_ - rangeMargin)
        limits.second = right_;
    return limits;
}

} // namespace Gui
