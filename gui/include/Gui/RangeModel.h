#pragma once
// Gui::RangeModel: the two handles of a range slider inside fixed bounds, in
// whole numbers or in decimals.
#include <QObject>

#include <boost/optional.hpp>

#include <utility>

namespace Gui {

class RangeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double min READ min CONSTANT)
    Q_PROPERTY(double max READ max CONSTANT)
    Q_PROPERTY(bool maxDefined READ maxDefined CONSTANT)
    Q_PROPERTY(bool doublePermitted READ doublePermitted CONSTANT)
    Q_PROPERTY(double leftValue READ leftValue WRITE setLeftValue NOTIFY leftValueChanged)
    Q_PROPERTY(double rightValue READ rightValue WRITE setRightValue NOTIFY rightValueChanged)
    Q_PROPERTY(bool set READ isSet NOTIFY setChanged)
public:
    // The handles start at the bounds. Values closer than the tolerance
    // (0.001 for decimals, 0.1 for whole numbers) count as equal.
    RangeModel(double min, double max, bool maxDefined, bool doublePermitted, QObject* parent = nullptr);

    double min() const { return min_; }
    double max() const { return max_; }
    bool maxDefined() const { return maxDefined_; }
    bool doublePermitted() const { return doublePermitted_; }

    // As shown: two decimals, or whole numbers rounded outwards (left down,
    // right up), so the shown range never hides a selected value.
    double leftValue() const;
    double rightValue() const;
    // Raised to min; the handles are not compared with each other.
    void setLeftValue(double value);
    // Lowered to max.
    void setRightValue(double value);
    void fromValues(double left, double right);
    // Both handles to the bounds; always announces all three changes.
    Q_INVOKABLE void reset();

    // Whether a handle left its bound.
    bool isSet() const;
    bool fuzzyEqual(double a, double b) const;
    // The limits the range imposes: lower when left > min + 0.5, upper when
    // right < max - 0.5 (stored values, unrounded).
    std::pair<boost::optional<double>, boost::optional<double>> range() const;

signals:
    void leftValueChanged();
    void rightValueChanged();
    void setChanged();

private:
    const double min_;
    const double max_;
    const bool maxDefined_;
    const bool doublePermitted_;
    double left_;
    double right_;
};

} // namespace Gui
