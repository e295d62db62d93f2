/*
 * Checks Base::PropertyBinding, which links a property of a destination object to a property of a
 * source and copies values in the direction its mode sets. Model announces only through NOTIFY
 * signals, and only on a real change. NotifyingModel announces only through NotifyObject's
 * emitPropertyChanged, under whatever name it is given. NoEmptyText changes the case of texts and
 * refuses empty ones. The tests cover which side gives the first value, whether the binding's
 * writes are heard, refusals by the converter, and what happens once the converter, either object
 * or the binding itself is gone.
 */
#include "Base/NotifyObject.h"
#include "Base/PropertyBinding.h"
#include "Base/PropertyValueConverter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using Base::PropertyBinding;

namespace {

// A property with a NOTIFY signal that fires only on change.
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    bool enabled() const { return enabled_; }
    // The equality check keeps repeated values silent, so the spies count only real changes.
    void setEnabled(bool enabled)
    {
        if (enabled == enabled_)
            return;
        enabled_ = enabled;
        emit enabledChanged();
    }
    QString text() const { return text_; }
    void setText(const QString& text)
    {
        if (text == text_)
            return;
        text_ = text;
        emit textChanged();
    }
signals:
    void enabledChanged();
    void textChanged();

private:
    bool enabled_ = false;
    QString text_;
};

// Announces through NotifyObject only; no NOTIFY signals.
class NotifyingModel : public Base::NotifyObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    QString title() const { return title_; }
    // The one-argument form is the WRITE accessor, so setProperty goes through it and announces
    // under "title".
    void setTitle(const QString& title) { setTitle(title, "title"); }
    // Announces the change under another name (or none).
    void setTitle(const QString& title, const QString& announcedAs)
    {
        // The old value is kept for the announcement, which goes out even when the title did not
        // change, since there is no equality check.
        const QString old = title_;
        title_ = title;
        if (!announcedAs.isEmpty())
            emitPropertyChanged(announcedAs, title, old);
    }

private:
    QString title_;
};

// Refuses empty texts in both directions.
class NoEmptyText : public Base::PropertyValueConverter {
public:
    // An empty text gives an invalid QVariant, which the tests show the binding takes as a
    // refusal, so nothing is written. Any other text goes upper-case toward the destination and
    // lower-case back.
    QVariant convert(const QObject*, const QString&, const QVariant& value) const override
    {
        return value.toString().isEmpty() ? QVariant() : QVariant(value.toString().toUpper());
    }
    QVariant convertBack(QObject*, const QString&, const QVariant& value) const override
    {
        return value.toString().isEmpty() ? QVariant() : QVariant(value.toString().toLower());
    }
};

} // namespace

TEST(QtBasePropertyBinding, OneWayCopiesSourceSilentlyAndIgnoresDestination)
{
    Model source, destination;
    source.setText("first");
    QSignalSpy destinationChanged(&destination, &Model::textChanged);
    PropertyBinding binding(&destination, "text", &source, "text", PropertyBinding::OneWay);
    EXPECT_EQ(destination.text(), "first");
    source.setText("second");
    EXPECT_EQ(destination.text(), "second");
    EXPECT_EQ(destinationChanged.size(), 0) << "writes from the binding are silent";
    // Binding writes are silent, yet the destination's signals are left unblocked afterwards.
    EXPECT_FALSE(destination.signalsBlocked());

    // In OneWay a change of the destination reaches nothing, and updateSource reports false.
    destination.setText("local");
    EXPECT_EQ(source.text(), "second");
    EXPECT_FALSE(binding.updateSource());
}

TEST(QtBasePropertyBinding, TwoWayStartsFromSourceAndWritesBackAudibly)
{
    Model model, checkBox;
    model.setEnabled(true);
    PropertyBinding binding(&checkBox, "enabled", &model, "enabled", PropertyBinding::TwoWay);
    EXPECT_TRUE(checkBox.enabled());

    // Writes back from destination to source are heard by the source's observers, unlike the
    // silent forward writes.
    QSignalSpy modelChanged(&model, &Model::enabledChanged);
    checkBox.setEnabled(false); // the user unticks the box
    EXPECT_FALSE(model.enabled());
    EXPECT_EQ(modelChanged.size(), 1) << "the source's observers see the change";

    model.setEnabled(true);
    EXPECT_TRUE(checkBox.enabled());
}

TEST(QtBasePropertyBinding, OneWayToSourceStartsFromDestinationAndIgnoresSource)
{
    Model source, destination;
    source.setText("source");
    destination.setText("destination");
    // OneWayToSource takes its first value from the destination and writes it into the source.
    PropertyBinding binding(&destination, "text", &source, "text", PropertyBinding::OneWayToSource);
    EXPECT_EQ(source.text(), "destination");
    source.setText("changed");
    EXPECT_EQ(destination.text(), "destination");
    EXPECT_FALSE(binding.updateDestination());
    destination.setText("again");
    EXPECT_EQ(source.text(), "again");
}

TEST(QtBasePropertyBinding, ConverterConvertsAndMayRefuse)
{
    Model source, destination;
    NoEmptyText converter;
    source.setText("abc");
    PropertyBinding binding(&destination, "text", &source, "text", PropertyBinding::TwoWay, &converter);
    EXPECT_EQ(destination.text(), "ABC");
    source.setText("");
    EXPECT_EQ(destination.text(), "ABC") << "refused: nothing written";
    // The source still holds the empty text, so updateDestination is refused as well.
    EXPECT_FALSE(binding.updateDestination());
    destination.setText("XY");
    EXPECT_EQ(source.text(), "xy");
    destination.setText("");
    EXPECT_EQ(source.text(), "xy");
}

TEST(QtBasePropertyBinding, DestroyedConverterLetsValuesPassUnchanged)
{
    Model source, destination;
    auto converter = std::make_unique<NoEmptyText>();
    PropertyBinding binding(&destination, "text", &source, "text", PropertyBinding::OneWay, converter.get());
    // After the converter is destroyed, "plain" arrives as it is rather than upper-cased.
    converter.reset();
    source.setText("plain");
    EXPECT_EQ(destination.text(), "plain");
}

TEST(QtBasePropertyBinding, DestroyingEitherObjectEndsTheBinding)
{
    auto source = std::make_unique<Model>();
    auto destination = std::make_unique<Model>();
    PropertyBinding binding(destination.get(), "text", source.get(), "text", PropertyBinding::TwoWay);
    // With the destination gone both updates fail, and the later source change must not write into
    // it.
    destination.reset();
    EXPECT_FALSE(binding.updateDestination());
    EXPECT_FALSE(binding.updateSource());
    source->setText("after"); // no dangling write
    source.reset();
}

TEST(QtBasePropertyBinding, NotifyObjectSourceUpdatesOnlyForItsProperty)
{
    NotifyingModel source;
    Model destination;
    source.setTitle("one");
    // NotifyingModel has no NOTIFY signal, so the binding follows its emitPropertyChanged
    // announcements, taking only those named exactly "title".
    PropertyBinding binding(&destination, "text", &source, "title", PropertyBinding::OneWay);
    EXPECT_EQ(destination.text(), "one");
    source.setTitle("two");
    EXPECT_EQ(destination.text(), "two");
    source.setTitle("three", "subtitle");
    EXPECT_EQ(destination.text(), "two") << "another property's announcement";
    source.setTitle("four", "Title");
    EXPECT_EQ(destination.text(), "two") << "names compare case-sensitively";
    source.setProperty("title", "five"); // through the meta-object: announced
    EXPECT_EQ(destination.text(), "five");
}

TEST(QtBasePropertyBinding, ResetDisconnectsAndIsFinal)
{
    Model source, destination;
    PropertyBinding binding(&destination, "text", &source, "text", PropertyBinding::OneWay);
    // reset cuts the binding's connections: the source's later change is not copied, and updates
    // fail.
    binding.reset();
    source.setText("later");
    EXPECT_EQ(destination.text(), "");
    EXPECT_FALSE(binding.updateDestination());
}

#include "property_binding_test.moc"
