#pragma once
// Gui::FilterDescription, Gui::Filter, Gui::SwitchFilter: the filters of a
// SortFilterModel; a row is shown when every enabled filter passes its item.
#include <QMetaType>
#include <QObject>
#include <QString>

#include <boost/optional.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Gui {

class FilterDescription {
    Q_GADGET
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    FilterDescription() = default;
    FilterDescription(const QString& title, const QString& text) : title_(title), text_(text) {}
    QString title() const { return title_; }
    QString text() const { return text_; }

private:
    QString title_;
    QString text_;
};

class Filter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(Gui::FilterDescription description READ description CONSTANT)
    Q_PROPERTY(bool hasDescription READ hasDescription CONSTANT)
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // An empty key means none.
    Filter(const QString& name, const QString& key, QObject* parent = nullptr);

    QString name() const { return name_; }
    const boost::optional<QString>& key() const { return key_; }
    bool hasDescription() const { return description_.has_value(); }
    // Empty title and text when none was set.
    FilterDescription description() const;
    // Sets or replaces the description; no signal (the property is constant).
    void setDescription(const QString& title, const QString& text);

    virtual QString type() const = 0;
    virtual bool isEnabled() const = 0;
    // True when the item passes.
    virtual bool filter(QObject* item) const = 0;
    Q_INVOKABLE virtual void reset() = 0;
    // The filter's state by key, for analytics and saved views.
    virtual Attributes attributes() const = 0;

signals:
    void filterChanged();

private:
    const QString name_;
    const boost::optional<QString> key_;
    boost::optional<FilterDescription> description_;
};

// An on/off filter: while enabled, rows pass only when the predicate accepts
// their item (a null item included: predicates must accept a null pointer).
class SwitchFilter : public Filter {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY filterChanged)
public:
    using Predicate = std::function<bool(QObject*)>;

    SwitchFilter(const QString& name, Predicate&& predicate, const QString& key, QObject* parent = nullptr);

    QString type() const override;
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled);
    // Throws std::bad_function_call without a predicate.
    bool filter(QObject* item) const override;
    void reset() override;
    // (key, "true"/"false") when the filter has a key.
    Attributes attributes() const override;

private:
    Predicate predicate_;
    bool enabled_ = false;
};

} // namespace Gui

Q_DECLARE_METATYPE(Gui::FilterDescription)
