// Gui::RangeModel, Gui::SliderModel, Gui::About, Gui::ComboBoxItemData and the
// Gui meta-type names.
#include "Gui/About.h"
#include "Gui/ComboBoxItemData.h"
#include "Gui/FilterProxies.h"
#include "Gui/OSX/MacScrollStyle.h"
#include "Gui/RangeModel.h"
#include "Gui/SliderModel.h"
#include "signal_log.h"
#include "support/qt/qt_print.h"

#include <QCoreApplication>
#include <QDate>

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

namespace {

using framory::test::SignalLog;
using Gui::RangeModel;

// Logs the range's three notify signals under short names, in the order they are emitted.
void watchRange(SignalLog& log, RangeModel& model)
{
    log.watch(&model, &RangeModel::leftValueChanged, "left");
    log.watch(&model, &RangeModel::rightValueChanged, "right");
    log.watch(&model, &RangeModel::setChanged, "set");
}

TEST(GuiRangeModel, WholeNumbersRoundOutwardsAndClampToTheBounds)
{
    // With these arguments the model holds whole numbers within 0 to 100, as the expectations
    // below show.
    RangeModel model(0, 100, true, false);
    SignalLog log;
    watchRange(log, model);
    EXPECT_FALSE(model.isSet());

    model.setLeftValue(0.05);
    EXPECT_TRUE(log.take().isEmpty()) << "below the tolerance 0.1";
    // -5 clamps to the lower bound 0, yet left and set are still signalled and the model counts as
    // set from here on.
    model.setLeftValue(-5);
    EXPECT_EQ(model.leftValue(), 0);
    EXPECT_EQ(log.take(), (QStringList{"left", "set"}));

    // Whole numbers round outwards: the left handle floors 12.7 to 12 and the right ceils 40.2 to
    // 41, so the chosen range never shrinks.
    model.setLeftValue(12.7);
    model.setRightValue(40.2);
    EXPECT_EQ(model.leftValue(), 12);
    EXPECT_EQ(model.rightValue(), 41);
    EXPECT_TRUE(model.isSet());
    // 140 clamps to the upper bound 100.
    model.setRightValue(140);
    EXPECT_EQ(model.rightValue(), 100);

    log.take();
    // reset clears the set flag and signals all three values, even when called a second time with
    // nothing left to reset.
    model.reset();
    EXPECT_FALSE(model.isSet());
    model.reset();
    EXPECT_EQ(log.take(), (QStringList{"left", "right", "set", "left", "right", "set"}));
}

TEST(GuiRangeModel, DecimalsShowTwoPlacesAndIgnoreChangesBelowATenthOfAPercent)
{
    RangeModel model(0, 10, false, true);
    // Decimals keep two places, so 1.23456 is stored as 1.23.
    model.setLeftValue(1.23456);
    EXPECT_DOUBLE_EQ(model.leftValue(), 1.23);
    model.setLeftValue(1.2341);
    SignalLog log;
    watchRange(log, model);
    // The tolerance is a tenth of a percent of the span 10, i.e. 0.01. 1.2345 differs from the
    // stored 1.23 by 0.0045, so nothing changes and nothing is signalled.
    model.setLeftValue(1.2345);
    EXPECT_TRUE(log.take().isEmpty());

    // -3 clamps to 0 and 12 clamps to the upper bound 10.
    model.fromValues(-3, 12);
    EXPECT_EQ(log.take(), (QStringList{"left", "set"})) << "the right handle already is at max";
    EXPECT_EQ(model.leftValue(), 0);
}

TEST(GuiRangeModel, RangeLimitsLeaveHalfAUnitOfMargin)
{
    struct Case {
        double left, right;
        boost::optional<double> lower, upper;
    };
    const Case cases[] = {
        {0.4, 99.6, boost::none, boost::none},
        {0.6, 99.6, 0.6, boost::none},
        {0.4, 99.4, boost::none, 99.4},
        {12.7, 40.2, 12.7, 40.2},
    };
    for (const Case& c : cases) {
        RangeModel model(0, 100, true, true);
        model.fromValues(c.left, c.right);
        const auto limits = model.range();
        EXPECT_EQ(limits.first, c.lower) << c.left;
        EXPECT_EQ(limits.second, c.upper) << c.right;
    }
}

TEST(GuiSliderModel, BoundsDragTheValueButTheValueIsNotClamped)
{
    Gui::SliderModel model(0, 10, 5);
    SignalLog log;
    log.watch(&model, &Gui::SliderModel::minChanged, "min");
    log.watch(&model, &Gui::SliderModel::maxChanged, "max");
    log.watch(&model, &Gui::SliderModel::valueChanged, "value");

    // Raising min above the value 5 drags the value up to 7, and min is signalled before value.
    model.setMin(7);
    EXPECT_EQ(log.take(), (QStringList{"min", "value"}));
    EXPECT_EQ(model.value(), 7);

    // Above max 10 and still accepted: bounds only move the value when they change.
    model.setValue(20);
    EXPECT_EQ(model.value(), 20);
    // Neither the 0.05 change of value nor that of min is signalled; the only logged entry comes
    // from the write of 20.
    model.setValue(20.05);
    model.setMin(7.05);
    EXPECT_EQ(log.take(), QStringList{"value"});

    // Lowering max below the value 20 drags it down to 8.
    model.setMax(8);
    EXPECT_EQ(log.take(), (QStringList{"max", "value"}));
    EXPECT_EQ(model.value(), 8);
    // Raising max again does not move the value back.
    model.setMax(9);
    EXPECT_EQ(log.take(), QStringList{"max"});
}

// Changes the global application version and organization without restoring them afterwards.
TEST(GuiAbout, ReadsTheApplicationAndFallsBackToItsOrganization)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
    Gui::About about;
    EXPECT_EQ(about.version(), "2.0.1");
    EXPECT_EQ(about.company(), "FramoryTests");
    // Without a set range, years is just the current year.
    EXPECT_EQ(about.years(), QString::number(QDate::currentDate().year()));
    about.setStage(QStringLiteral("beta"));
    about.setCompany(QStringLiteral("Orvane"));
    const QVariant value = QVariant::fromValue(about);
    // The stage is appended to the version after a space, and both survive the QVariant round
    // trip.
    EXPECT_EQ(value.value<Gui::About>().version(), "2.0.1 beta");
    EXPECT_EQ(value.value<Gui::About>().company(), "Orvane");
}

TEST(GuiMetaTypes, RegisteredUnderTheNamesPropertiesUse)
{
    // Every name below must resolve in Qt's meta-type registry to the same id as its C++ type,
    // including the alias Gui::RangeSliderModel for RangeModel*.
    EXPECT_EQ(QMetaType::type("Gui::RangeSliderModel"), qMetaTypeId<RangeModel*>());
    EXPECT_EQ(QMetaType::type("Gui::RangeModel*"), qMetaTypeId<RangeModel*>());
    EXPECT_EQ(QMetaType::type("BasicFilters*"), qMetaTypeId<Gui::BasicFilters*>());
    EXPECT_EQ(QMetaType::type("Gui::BasicFilters*"), qMetaTypeId<Gui::BasicFilters*>());
    EXPECT_EQ(QMetaType::type("AdvancedFilters*"), qMetaTypeId<Gui::AdvancedFilters*>());
    EXPECT_EQ(QMetaType::type("Gui::OSX::MacScrollStyle::Style"), qMetaTypeId<Gui::OSX::MacScrollStyle::Style>());
    EXPECT_NE(QMetaType::type("Gui::ComboBoxItemData"), QMetaType::UnknownType);

    // A ComboBoxItemData in a QVariant converts to QString as its text.
    const QVariant low = QVariant::fromValue(Gui::ComboBoxItemData(QStringLiteral("Low"), 1));
    EXPECT_TRUE(low.canConvert<QString>());
    EXPECT_EQ(low.toString(), "Low");
}

} // namespace
