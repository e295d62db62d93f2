// Gui::MetaTypeInit
#include "Gui/MetaTypeInit.h"

#include "Gui/About.h"
#include "Gui/ComboBoxItemData.h"
#include "Gui/Filter.h"
#include "Gui/FilterProxies.h"
#include "Gui/ListModelWithIndex.h"
#include "Gui/OSX/MacScrollStyle.h"
#include "Gui/RangeModel.h"
#include "Gui/SliderModel.h"
#include "Gui/SortFilterModel.h"
#include "Gui/Sorter.h"
#include "Gui/SystemNotification.h"
#include "Gui/Translator.h"

#include <QCoreApplication>

namespace Gui {
namespace {

void registerMetaTypes()
{
    // A pointer type registered under a second name keeps its own
    // ("Gui::BasicFilters*") too; the short names match the property types
    // of SortFilterModel.
    qRegisterMetaType<About>("Gui::About");
    qRegisterMetaType<AdvancedFilters*>("AdvancedFilters *");
    qRegisterMetaType<BasicFilters*>("BasicFilters *");
    qRegisterMetaType<Filter*>("Gui::Filter *");
    qRegisterMetaType<FilterDescription>("Gui::FilterDescription");
    qRegisterMetaType<ListModelWithIndex*>("Gui::ListModelWithIndex *");
    qRegisterMetaType<RangeModel*>("Gui::RangeSliderModel");
    qRegisterMetaType<SliderModel*>("Gui::SliderModel *");
    qRegisterMetaType<Sorter*>("Gui::Sorter *");
    qRegisterMetaType<SortFilterModel*>("Gui::SortFilterModel *");
    qRegisterMetaType<Translator*>("Gui::Translator *");
    qRegisterMetaType<ComboBoxItemData>("Gui::ComboBoxItemData");
    QMetaType::registerConverter<ComboBoxItemData, QString>(&ComboBoxItemData::toString);
    // ListModelWithIndex compares its lists element by element.
    QMetaType::registerEqualsComparator<ComboBoxItemData>();
    qRegisterMetaType<OSX::MacScrollStyle::Style>("Gui::OSX::MacScrollStyle::Style");
    qRegisterMetaType<SystemNotification>("Gui::SystemNotification");
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerMetaTypes) {}

} // namespace Gui
