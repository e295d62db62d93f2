/*
 * Lets QML tests create a component in a child context of its own that carries "dataContext" and
 * "windowContext", and swap in a link provider with a given support mailbox. SelectionFixture
 * pairs a one-column list model with a notifying selection model and reads the selection back as
 * sorted rows and a current row.
 */
#include "test_host.h"

#include "Base/NotifySelectionModel.h"
#include "support/qt/test_links.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>
#include <memory>

namespace framory::test {

QObject* TestHost::create(QQmlComponent* component, const QVariant& dataContext, QObject* windowContext,
                          QQuickItem* parent, const QVariantMap& properties)
{
    QQmlEngine* engine = qmlEngine(this);
    auto* context = new QQmlContext(engine->rootContext());
    context->setContextProperty(QStringLiteral("dataContext"), dataContext);
    context->setContextProperty(QStringLiteral("windowContext"), windowContext);
    QObject* object = component->createWithInitialProperties(properties, context);
    if (!object) {
        for (const QQmlError& error : component->errors())
            qWarning().noquote() << error.toString();
        // Nothing owns the context yet when creation fails, so it is deleted here.
        delete context;
        return nullptr;
    }
    // From here the context belongs to the created object and is deleted with it.
    context->setParent(object);
    if (auto* item = qobject_cast<QQuickItem*>(object); item && parent)
        item->setParentItem(parent);
    // This lets the QML engine collect the object once no script refers to it.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

void TestHost::setSupportAddress(const QString& mailto)
{
    auto links = std::make_unique<TestLinks>();
    links->mail = mailto;
    Feedback::Links::reset(std::move(links));
}

SelectionFixture::SelectionFixture(QObject* parent)
    : QObject(parent)
    , model_(new QStandardItemModel(this))
    , selection_(new Base::NotifySelectionModel(model_))
{
    // The fixture becomes the parent, so the selection model is deleted with it.
    selection_->setParent(this);
}

void SelectionFixture::setCount(int count)
{
    // An unchanged count returns early, with no clear and no signal, so the current selection
    // survives; setCount(3) twice emits countChanged once.
    if (count == model_->rowCount())
        return;
    model_->clear();
    for (int i = 0; i < count; ++i)
        model_->appendRow(new QStandardItem(QString::number(i)));
    emit countChanged();
}

QObject* SelectionFixture::selectionModel() const
{
    return selection_;
}

QVariantList SelectionFixture::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selection_->selectedIndexes())
        rows.append(index.row());
    // The selected indexes come in no set order; selecting row 4 and then row 1 still gives [1,
    // 4].
    std::sort(rows.begin(), rows.end());
    QVariantList result;
    for (int row : rows)
        result.append(row);
    return result;
}

int SelectionFixture::currentRow() const
{
    return selection_->currentIndex().isValid() ? selection_->currentIndex().row() : -1;
}

} // namespace framory::test
