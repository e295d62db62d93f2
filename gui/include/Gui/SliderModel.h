#pragma once
// Gui::SliderModel: one slider value with bounds the view model may move.
#include <QObject>

namespace Gui {

class SliderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double min READ min NOTIFY minChanged)
    Q_PROPERTY(double max READ max NOTIFY maxChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
public:
    // Stored as given (the value is not clamped). Changes below 0.1 are ignored.
    SliderModel(double min, double max, double value, QObject* parent = nullptr);

    double min() const { return min_; }
    double max() const { return max_; }
    double value() const { return value_; }

    // Not clamped to the bounds.
    void setValue(double value);
    // A bound that passes the value drags the value along.
    void setMin(double min);
    void setMax(double max);

signals:
    void minChanged();
    void maxChanged();
    void valueChanged();

private:
    double min_;
    double max_;
    double value_;
};

} // namespace Gui
