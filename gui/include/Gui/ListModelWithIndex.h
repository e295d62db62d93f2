#pragma once
// Gui::ListModelWithIndex: a list of values with one selected position, behind
// every choose-one control (combo boxes, radio groups, the language list).
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace Gui {

class ListModelWithIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)
    Q_PROPERTY(QStringList list READ list NOTIFY listChanged)
    Q_PROPERTY(QVariantList variantList READ variantList NOTIFY variantListChanged)
public:
    // No parent: the view model that makes it deletes it.
    explicit ListModelWithIndex(const QVariantList& values = {});

    // -1: nothing selected.
    int index() const { return index_; }
    // Ignores -1 > i, the current index and positions past the end.
    void setIndex(int index);

    // The values converted with QVariant::toString (registered converters
    // included: a ComboBoxItemData gives its label).
    QStringList list() const;
    QVariantList variantList() const { return values_; }
    // Replaces the values when they differ, then selects 0 (-1 when empty).
    void setList(const QVariantList& values);

    // Invalid when nothing is selected.
    QVariant value() const;

signals:
    void indexChanged(int prevIndex);
    void listChanged();
    void variantListChanged();
    void valueChanged();

private:
    QVariantList values_;
    int index_ = -1;
};

} // namespace Gui
