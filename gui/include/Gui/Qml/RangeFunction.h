#pragma once
// Gui::Qml::RangeFunction, LinearFunc, SlowGrowthHyperbole: invertible
// mappings between a slider position x in [0, 100] and a value y.
#include <QObject>

namespace Gui::Qml {

class RangeFunction : public QObject {
    Q_OBJECT
public:
    explicit RangeFunction(QObject* parent = nullptr);

    // Position to value.
    Q_INVOKABLE virtual double map(double x) const = 0;
    // Value to position.
    Q_INVOKABLE virtual double reverse(double y) const = 0;
};

// y = a + (b - a) * x / 100.
class LinearFunc : public RangeFunction {
    Q_OBJECT
    Q_PROPERTY(double a READ a WRITE setA NOTIFY aChanged)
    Q_PROPERTY(double b READ b WRITE setB NOTIFY bChanged)
public:
    explicit LinearFunc(double a = 0, double b = 0);

    double a() const { return a_; }
    double b() const { return b_; }
    void setA(double a);
    void setB(double b);

    double map(double x) const override;
    double reverse(double y) const override;

signals:
    void aChanged();
    void bChanged();

private:
    double a_;
    double b_;
};

// A hyperbola through (0, a) and (100, b) with its pole m just past 100: the
// value grows slowly over most of the slider and steeply near its end; the
// larger the curvature c, the flatter the start. For a = 1, b = 100, c = 1
// position 50 gives about 1.96.
class SlowGrowthHyperbole : public RangeFunction {
    Q_OBJECT
    Q_PROPERTY(double a READ a WRITE setA NOTIFY aChanged)
    Q_PROPERTY(double b READ b WRITE setB NOTIFY bChanged)
    Q_PROPERTY(double c READ c WRITE setC NOTIFY cChanged)
public:
    // c > 0. With a == b the curve is undefined (m is not a number).
    explicit SlowGrowthHyperbole(double a = 0, double b = 0, double c = 1, QObject* parent = nullptr);

    double a() const { return a_; }
    double b() const { return b_; }
    double c() const { return c_; }
    void setA(double a);
    void setB(double b);
    void setC(double c);

    // The pole and the offset of the curve.
    double m() const { return m_; }
    double n() const { return n_; }

    double map(double x) const override;
    double reverse(double y) const override;

signals:
    void aChanged();
    void bChanged();
    void cChanged();

private:
    void recompute();

    double a_;
    double b_;
    double c_;
    double m_ = 0;
    double n_ = 0;
};

} // namespace Gui::Qml
