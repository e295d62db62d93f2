#pragma once
// Gui::SorterDescription, Gui::Sorter: one way a SortFilterModel can order
// its rows (always compared in the ascending sense).
#include <QMetaType>
#include <QObject>
#include <QString>

#include <boost/optional.hpp>

#include <functional>

namespace Gui {

class SorterDescription {
    Q_GADGET
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    SorterDescription() = default;
    SorterDescription(const QString& title, const QString& text) : title_(title), text_(text) {}
    QString title() const { return title_; }
    QString text() const { return text_; }

private:
    QString title_;
    QString text_;
};

class Sorter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(Gui::SorterDescription description READ description CONSTANT)
    Q_PROPERTY(bool hasDescription READ hasDescription CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY sorterChanged)
public:
    // True when the first item goes before the second.
    using Comparison = std::function<bool(QObject*, QObject*)>;

    Sorter(const QString& name, Comparison&& comparison, boost::optional<int> key, QObject* parent = nullptr);

    QString name() const { return name_; }
    boost::optional<int> key() const { return key_; }
    // Throws std::bad_function_call without a comparison.
    bool lessThen(QObject* left, QObject* right) const;
    bool hasDescription() const { return description_.has_value(); }
    // Empty title and text when none was set.
    SorterDescription description() const;
    void setDescription(const QString& title, const QString& text);
    // For views only; the sort model does not consult it.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

signals:
    void sorterChanged();

private:
    const QString name_;
    Comparison comparison_;
    boost::optional<SorterDescription> description_;
    const boost::optional<int> key_;
    bool enabled_ = false;
};

} // namespace Gui

Q_DECLARE_METATYPE(Gui::SorterDescription)
