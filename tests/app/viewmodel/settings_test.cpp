// ViewModel::Settings: the choices' limits, the format table and what reaches
// the engine, and a restore that survives a hand-edited store.
#include "ViewModel/Settings.h"

#include "SoftwareUpdate/Manager.h"
#include "orvane/http/http_context.h"
#include "recording_slideshow.h"
#include "support/qt/qt_print.h"
#include "support/qt/view_model_fixtures.h"
#include "support/slideshow_render_fixtures.h"

#include <QSignalSpy>

#include <map>

namespace {

using ViewModel::Settings;

// Each test gets a fresh RecordingSlideshow and update manager. Every Settings from make() sends
// its engine settings into show->record(), where lastApplied() reads them back.
class SettingsTest : public framory::test::ViewModelEnv {
protected:
    std::unique_ptr<Settings> make()
    {
        // Settings reads the current QSettings store when it is built, so a second make() after
        // reset() shows what the next run would restore.
        return std::make_unique<Settings>(show, manager);
    }

    // Flattens only the most recent settings map. If nothing has been applied yet it returns an
    // empty map, and .at() on it would throw.
    std::map<std::string, std::string> lastApplied() const
    {
        std::map<std::string, std::string> values;
        if (!show->record().applied.empty())
            for (const auto& [key, value] : *show->record().applied.back())
                values[key] = value;
        return values;
    }

    boost::shared_ptr<framory::test::RecordingSlideshow> show = framory::test::RecordingSlideshow::create();
    orvane::http::HttpApplicationContext context;
    QSharedPointer<SoftwareUpdate::Manager> manager = QSharedPointer<SoftwareUpdate::Manager>::create(
        QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"), QString(), context,
        QSharedPointer<orvane::http::HttpRequestsPool>());
};

TEST_F(SettingsTest, FirstRunChoosesMacMediumClassicAndAppliesIt)
{
    auto settings = make();
    // list().value(index()) gives the label at the chosen position; for an index of -1,
    // QList::value returns an empty string instead of failing.
    EXPECT_EQ(settings->formatVideoList()->list().value(settings->formatVideoList()->index()), "Mac OS");
    EXPECT_EQ(settings->qualityVideoList()->list().value(settings->qualityVideoList()->index()), "Medium ");
    EXPECT_EQ(settings->aspectVideoList()->list().value(settings->aspectVideoList()->index()), "4 : 3");
    EXPECT_EQ(settings->formatVideoList()->list().size(), 7);
    EXPECT_EQ(settings->preset(), "mac-medium");
    EXPECT_EQ(settings->fileExtention(), ".mp4");
    EXPECT_EQ(settings->qualityHint(), "Video: 960x720, H264, Audio: AAC");
    EXPECT_EQ(settings->slideshowName(), "My slideshow");
    // Only the output folder is written back by a restore.
    EXPECT_EQ(QSettings().allKeys(), QStringList{"Settings/outputFolder"});

    // Construction applies exactly once, with all six keys.
    ASSERT_EQ(show->record().applied.size(), 1u);
    const std::map<std::string, std::string> expected{{"slide-duration", "6"},   {"transition-duration", "1.2"},
                                                      {"align-to-audio", "0"},   {"ken-burns", "1"},
                                                      {"face-detect", "1"},      {"frame-aspect", "1.3333333333333333"}};
    EXPECT_EQ(lastApplied(), expected);

    // Position 0 is the 16:9 choice: the engine gets 16/9 as "1.7777777777777777", and the store
    // keeps the raw double.
    settings->aspectVideoList()->setIndex(0);
    EXPECT_EQ(lastApplied().at("frame-aspect"), "1.7777777777777777");
    EXPECT_EQ(QSettings().value("Settings/aspect").toDouble(), 16.0 / 9.0);
}

TEST_F(SettingsTest, FormatChoicesFixOrFreeQualityAndAspect)
{
    struct Case {
        std::vector<int> formats; // positions chosen in turn
        int quality, aspect;      // positions chosen afterwards (-1: none)
        int expectQuality, expectAspect;
        bool enabled;
        const char *preset, *extension, *hint;
    };
    // For example, row 5 picks position 3, which fixes quality 2 and aspect 1 and disables both.
    // It then picks position 4, which keeps those positions but enables them and yields tube-high.
    // Row 6 moves from 2 to 5, then picks quality 0 and keeps aspect 2: tube-low, 240x480.
    const Case cases[] = {
        {{3}, -1, -1, 2, 1, false, "ipad2021", ".m4v", "Video: 1440x1080, H264, Audio: AAC"},
        {{2}, -1, -1, 2, 2, false, "iphone2021vertical", ".m4v", "Video: 960x1920, H264, Audio: AAC"},
        {{6}, -1, -1, 2, 0, false, "mac-4k", ".mp4", "Video: 3840x2160, H264, Audio: AAC"},
        {{0}, 0, 0, 0, 0, true, "windows-low", ".avi", "Video: 852x480, MPEG4, Audio: MP3"},
        {{3, 4}, -1, -1, 2, 1, true, "tube-high", ".mp4", "Video: 1440x1080, H264, Audio: AAC"},
        {{2, 5}, 0, -1, 0, 2, true, "tube-low", ".mp4", "Video: 240x480, H264, Audio: AAC"},
    };
    for (const Case& c : cases) {
        // Without clearing, the previous case's stored format would be the starting point for
        // make().
        QSettings().clear();
        auto settings = make();
        for (int format : c.formats)
            settings->formatVideoList()->setIndex(format);
        if (c.quality >= 0)
            settings->qualityVideoList()->setIndex(c.quality);
        if (c.aspect >= 0)
            settings->aspectVideoList()->setIndex(c.aspect);
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(settings->qualityVideoList()->index(), c.expectQuality);
        EXPECT_EQ(settings->aspectVideoList()->index(), c.expectAspect);
        EXPECT_EQ(settings->aspectQualitySettingsEnabled(), c.enabled);
        EXPECT_EQ(settings->preset(), c.preset);
        EXPECT_EQ(settings->fileExtention(), c.extension);
        EXPECT_EQ(settings->qualityHint(), c.hint);
        // Every choice is stored at once and read back by the next run.
        EXPECT_EQ(QSettings().value("Settings/format").toInt(), settings->format());
        // The first Settings is destroyed before the second reads the store, so the check covers
        // only what was written.
        settings.reset();
        auto again = make();
        EXPECT_EQ(again->preset(), c.preset);
        EXPECT_EQ(again->qualityHint(), c.hint);
    }
}

TEST_F(SettingsTest, FormatChangeAnnouncesInOrder)
{
    auto settings = make();
    QStringList order;
    // Each lambda appends its name when its signal fires, so the list records emission order, not
    // connection order.
    for (auto [signal, name] : {std::pair{&Settings::qualityHintChanged, "hint"},
                                std::pair{&Settings::formatVideoChanged, "format"},
                                std::pair{&Settings::aspectQualitySettingsEnabledChanged, "enabled"},
                                std::pair{&Settings::fileExtentionChanged, "extension"}})
        QObject::connect(settings.get(), signal, [&order, name = QString(name)] { order << name; });
    // From the default Mac format to position 0 (Windows): hint, preset format, enabled state and
    // extension all change.
    settings->formatVideoList()->setIndex(0);
    EXPECT_EQ(order, (QStringList{"hint", "format", "enabled", "extension"}));
}

// apply() re-sends all six keys; a slider step changes one of them and
// the renderer's photo cache is reset once, not once per timing key.
TEST_F(SettingsTest, SliderStepResetsThePhotoCacheOnce)
{
    using namespace framory::test;
    // This uses a real engine with two slides, so the photo cache's reset counter can be read
    // through core_of.
    const show2::slideshow_ptr engine = new_slideshow();
    engine->add_slide();
    engine->add_slide();
    Settings settings(engine, manager);
    const show2::gil_slideshow_core::cache& cache = core_of(*engine).photo_cache();

    const auto before = cache.resets();
    // 6 + 0.1 changes slide-duration; the apply re-sends six keys, yet the cache counts one reset.
    settings.setSlideDuration(settings.slideDuration() + 0.1);
    EXPECT_EQ(cache.resets(), before + 1);

    // Switches that leave the timing as it is keep the cache.
    settings.setUseKenBurns(!settings.useKenBurns());
    // Each toggle causes an apply, but neither changes timing.
    settings.setUseFaceDetection(!settings.useFaceDetection());
    EXPECT_EQ(cache.resets(), before + 1);

    // A list change always resets: the cache is kept by slide position.
    engine->move_slide(0, 1);
    EXPECT_EQ(cache.resets(), before + 2);
}

TEST_F(SettingsTest, DurationsStayWithinTheirLimits)
{
    struct Case {
        double slide, transition; // set in this order (NaN: not set)
        double expectSlide, expectTransition;
        QStringList signalOrder;
    };
    // NaN marks "not set" because every finite value, including negative ones, is a meaningful
    // input here.
    const double none = std::nan("");
    // The transition is capped at half the slide duration and at zero from below. A slide of 0.2
    // becomes 0.5 and pulls the transition to 0.25, signalled before the slide. A transition of 5
    // under slide 6 becomes 3. 6 + 1e-16 rounds to 6.0 as a double, so nothing changes, nothing is
    // signalled and nothing is applied. Slide 10 then transition 4 is within the limits.
    const Case cases[] = {
        {0.2, none, 0.5, 0.25, {"transition", "slide"}},
        {2.0, none, 2.0, 1.0, {"transition", "slide"}},
        {none, 5, 6.0, 3.0, {"transition"}},
        {none, -1, 6.0, 0.0, {"transition"}},
        {6.0 + 1e-16, none, 6.0, 1.2, {}},
        {10, 4, 10, 4, {"slide", "transition"}},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        auto settings = make();
        // Taken per case, so the comparison below checks that an apply happened exactly when some
        // duration signal fired.
        const std::size_t appliedBefore = show->record().applied.size();
        QStringList order;
        QObject::connect(settings.get(), &Settings::slideDurationChanged, [&] { order << "slide"; });
        QObject::connect(settings.get(), &Settings::transitionDurationChanged, [&] { order << "transition"; });
        if (!std::isnan(c.slide))
            settings->setSlideDuration(c.slide);
        if (!std::isnan(c.transition))
            settings->setTransitionDuration(c.transition);
        SCOPED_TRACE(testing::Message() << c.slide << " / " << c.transition);
        EXPECT_DOUBLE_EQ(settings->slideDuration(), c.expectSlide);
        EXPECT_DOUBLE_EQ(settings->transitionDuration(), c.expectTransition);
        EXPECT_EQ(order, c.signalOrder);
        EXPECT_EQ(show->record().applied.size() > appliedBefore, !c.signalOrder.isEmpty());
        if (!c.signalOrder.isEmpty())
            EXPECT_DOUBLE_EQ(QSettings().value("Settings/transitionDuration", 1.2).toDouble(), c.expectTransition);
    }
}

TEST_F(SettingsTest, StoredValuesAreRestoredWithinTheTables)
{
    struct Case {
        std::map<QString, QVariant> stored;
        double slide, transition;
        int quality, aspect, format;
        const char* preset;
        const char* frameAspect;
    };
    // 1.333 matches no aspect position, so none is chosen and 4/3 is still applied. Format 99 and
    // quality 7 leave both lists at -1 with mac-medium. "junk" reads as 0, which selects position
    // 0 (windows-low). IPhoneXFormat maps to no listed position.
    const Case cases[] = {
        {{{"Settings/aspect", 1.3333333333333333}}, 6, 1.2, 1, 1, 1, "mac-medium", "1.3333333333333333"},
        // Not among the list's values: nothing chosen, the defaults stand in.
        {{{"Settings/aspect", 1.333}}, 6, 1.2, 1, -1, 1, "mac-medium", "1.3333333333333333"},
        {{{"Settings/format", 99}, {"Settings/quality", 7}}, 6, 1.2, -1, 1, -1, "mac-medium", "1.3333333333333333"},
        {{{"Settings/format", "junk"}, {"Settings/quality", "junk"}}, 6, 1.2, 0, 1, 0, "windows-low",
         "1.3333333333333333"},
        // The stored value is the enumeration's, not the list position.
        {{{"Settings/format", Settings::IPadFormat}}, 6, 1.2, 1, 1, 3, "ipad2021", "1.3333333333333333"},
        {{{"Settings/format", Settings::IPhoneXFormat}}, 6, 1.2, 1, 1, -1, "mac-medium", "1.3333333333333333"},
        // A damaged store: durations get the setters' limits.
        {{{"Settings/slideDuration", -3}, {"Settings/transitionDuration", 9}}, 0.5, 0.25, 1, 1, 1, "mac-medium",
         "1.3333333333333333"},
        {{{"Settings/slideDuration", "nan"}, {"Settings/transitionDuration", "inf"}}, 6, 1.2, 1, 1, 1, "mac-medium",
         "1.3333333333333333"},
        {{{"Settings/slideDuration", 3}, {"Settings/transitionDuration", -2}, {"Settings/aspect", 0.5}}, 3, 0, 1, 2,
         1, "mac-medium", "0.5"},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        for (const auto& [key, value] : c.stored)
            QSettings().setValue(key, value);
        auto settings = make();
        // The map is ordered by QString, so the trace names the smallest stored key, not the first
        // written.
        SCOPED_TRACE(c.stored.begin()->first.toStdString());
        EXPECT_DOUBLE_EQ(settings->slideDuration(), c.slide);
        EXPECT_DOUBLE_EQ(settings->transitionDuration(), c.transition);
        EXPECT_EQ(settings->qualityVideoList()->index(), c.quality);
        EXPECT_EQ(settings->aspectVideoList()->index(), c.aspect);
        EXPECT_EQ(settings->formatVideoList()->index(), c.format);
        EXPECT_EQ(settings->preset(), c.preset);
        // This is the apply made during construction, which shows the restored aspect reached the
        // engine.
        EXPECT_EQ(lastApplied().at("frame-aspect"), c.frameAspect);
        EXPECT_FALSE(settings->qualityHint().isEmpty());
    }
}

TEST_F(SettingsTest, OutputFolderNameAndSwitches)
{
    auto settings = make();
    // The default folder is derived from the test home: home + "/Videos/Framory".
    const QString movies = QString::fromStdString(home()) + "/Videos/Framory";
    EXPECT_EQ(settings->outputFolder(), movies);

    QSignalSpy folderChanged(settings.get(), &Settings::outputFolderChanged);
    settings->setOutputFolder("/tmp/elsewhere");
    // An empty path restores the default, and it still signals, so two calls give two signals.
    settings->setOutputFolder("");
    EXPECT_EQ(folderChanged.count(), 2);
    EXPECT_EQ(settings->outputFolder(), movies);
    EXPECT_EQ(QSettings().value("Settings/outputFolder").toString(), movies);
    // Storing the folder does not create it on disk.
    EXPECT_FALSE(QFileInfo::exists(movies));

    // Name, clarification and sound are stored but never reach the engine.
    const std::size_t applied = show->record().applied.size();
    settings->setSlideshowName("Holiday");
    settings->setNeedClarify(false);
    settings->setSoundEnabled(true);
    EXPECT_EQ(show->record().applied.size(), applied);
    EXPECT_EQ(QSettings().value("Settings/slideshowName").toString(), "Holiday");
    EXPECT_EQ(QSettings().value("Settings/needClarify").toBool(), false);

    QSignalSpy kenBurnsChanged(settings.get(), &Settings::useKenBurnsChanged);
    // Setting the current value neither signals nor applies.
    settings->setUseKenBurns(true); // unchanged
    EXPECT_EQ(kenBurnsChanged.count(), 0);
    settings->setUseKenBurns(false);
    settings->setUseAudioDuration(true);
    EXPECT_EQ(lastApplied().at("ken-burns"), "0");
    EXPECT_EQ(lastApplied().at("align-to-audio"), "1");
    // Each real switch change applies once: one for ken-burns, one for align-to-audio.
    EXPECT_EQ(show->record().applied.size(), applied + 2);

    settings.reset();
    auto again = make();
    EXPECT_EQ(again->slideshowName(), "Holiday");
    EXPECT_FALSE(again->needClarify());
    EXPECT_TRUE(again->soundEnabled());
    EXPECT_FALSE(again->useKenBurns());
    // mode is never set in this test, so the restore gives DefaultMode.
    EXPECT_EQ(again->mode(), Settings::DefaultMode);
}

} // namespace
