// ViewModel::Settings
#include "ViewModel/Settings.h"

#include "ViewModel/SettingsKeys.h"

#include "Base/FileSystem.h"
#include "Base/Platform.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/settings_keys.h"
#include "orvane/slideshow2/slideshow.h"

#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace ViewModel {
namespace {

using namespace SettingsKeys;

// Shortest slide length in seconds; clampedSlideDuration raises anything below it, so 0.2 becomes
// 0.5.
constexpr double minimumSlideDuration = 0.5;
// Both duration setters treat a change no larger than this as no change.
constexpr double epsilon = std::numeric_limits<double>::epsilon();

constexpr double wide = 16.0 / 9.0;
constexpr double classic = 4.0 / 3.0;

// What each list position stands for, in list order.
constexpr std::array<Settings::Quality, 3> qualityValues{Settings::LowQuality, Settings::MediumQuality,
                                                         Settings::HighQuality};
// Matched with ==, so a stored aspect selects a position only when it equals one of these doubles
// exactly; 0.5 is the 1 : 2 entry.
constexpr std::array<double, 3> aspectValues{wide, classic, 0.5};

// Everything a format decides, one row per format; the rows with a label
// make the format list, in row order.
struct FormatRow {
    Settings::Format format;
    const char* label;        // null: not offered in the list
    const char* labelComment; // null: the label is not translated
    bool x64Only;             // offered on 64-bit Intel only
    // Returned as is by fileExtention, with the dot included.
    const char* extension;
    const char* preset;       // with presetByQuality: "<preset>-low", "-medium" or "-high"
    bool presetByQuality;
    double aspect;            // 0: the user's aspect
    bool listsEnabled;        // the quality and aspect lists can be chosen
    bool setsLists;           // choosing the format sets them: high quality, its aspect
    const char* videoCodec;   // for the quality hint
    const char* audioCodec;
    int height;               // 0: by quality (480, 720, 1080)
    int width;                // when set, the height follows from it and the aspect
};

// The translation comment of the translated labels.
constexpr char kOptionComment[] = "format Option";

// clang-format off
constexpr FormatRow formatRows[] = {
    // format                       label                   comment  x64    ext     preset                byQuality aspect lists  sets   video    audio  height width
    {Settings::WindowsFormat,        "Windows",              nullptr, false, ".avi", "windows",            true,  0,      true,  false, "MPEG4", "MP3", 0,    0},
    {Settings::MacFormat,            "Mac OS",               nullptr, false, ".mp4", "mac",                true,  0,      true,  false, "H264",  "AAC", 0,    0},
    {Settings::IPhoneFormatVertical, "iPhone",               nullptr, false, ".m4v", "iphone2021vertical", false, 0.5,    false, true,  "H264",  "AAC", 1920, 0},
    {Settings::IPadFormat,           "iPad",                 nullptr, false, ".m4v", "ipad2021",           false, classic, false, true, "H264",  "AAC", 1080, 0},
    {Settings::YouTubeFormat,        "YouTube Video",        kOptionComment,  false, ".mp4", "tube",               true,  0,      true,  false, "H264",  "AAC", 0,    0},
    {Settings::FacebookFormat,       "Facebook Video",       kOptionComment,  false, ".mp4", "tube",               true,  0,      true,  false, "H264",  "AAC", 0,    0},
    {Settings::UHDFormat,            "4K Ultra HD Standart", nullptr, true,  ".mp4", "mac-4k",             false, wide,   false, true,  "H264",  "AAC", 0,    3840},
    {Settings::IPhone8Format,        nullptr,                nullptr, false, ".m4v", "iphone8",            false, wide,   false, true,  "H264",  "AAC", 720,  0},
    {Settings::IPhoneXFormat,        nullptr,                nullptr, false, ".m4v", "iphoneX",            false, 2.0,    false, true,  "H264",  "AAC", 720,  0},
    // Reached only from a stored choice: its aspect is fixed, the lists are left as they are.
    {Settings::IPhoneFormat,         nullptr,                nullptr, false, ".m4v", "iphone2021",         false, 2.0,    false, false, "H264",  "AAC", 720,  0},
};
// clang-format on

const FormatRow& rowOf(Settings::Format format)
{
    // A linear search over the rows, where the first row with the format wins.
    for (const FormatRow& row : formatRows)
        if (row.format == format)
            return row;
    return formatRows[1]; // Mac OS, the fallback of every unknown choice
}

// The formats the list offers on this machine, in list order.
std::vector<Settings::Format> listedFormats()
{
    // List positions index this vector. On machines other than 64-bit Intel the UHD row is left
    // out, so on those machines the rows after it move up one place. Every lookup by position
    // rebuilds the vector the same way.
    std::vector<Settings::Format> formats;
    for (const FormatRow& row : formatRows)
        if (row.label && (!row.x64Only || Base::Platform::architecture() == Base::Platform::X64))
            formats.push_back(row.format);
    return formats;
}

QLatin1String key(const char* name)
{
    // QLatin1String only refers to the characters, so name must stay alive for as long as the
    // result is used.
    return QLatin1String(name);
}

// The position holding `value`, -1 when none does (exact comparison).
template <typename Values, typename Value>
int positionOf(const Values& values, Value value)
{
    // Works for both std::array and std::vector; for example, looking up HighQuality in
    // qualityValues gives 2.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return static_cast<int>(i);
    return -1;
}

// The value at the list's position; `fallback` when nothing valid is chosen.
template <typename Values>
auto valueAt(const Values& values, int position, typename Values::value_type fallback)
{
    // A negative position, such as -1 from a list with nothing chosen, or one past the end, gives
    // the fallback.
    return position >= 0 && position < static_cast<int>(values.size()) ? values[position] : fallback;
}

int evenFloor(double value)
{
    // Truncates, then takes one off an odd result: 1079.9 becomes 1079 and then 1078, and 720
    // stays 720.
    const int whole = static_cast<int>(value);
    return whole - whole % 2;
}

double clampedSlideDuration(double seconds)
{
    // Only a lower bound; a slide may be as long as asked.
    return std::max(seconds, minimumSlideDuration);
}

double clampedTransitionDuration(double seconds, double slideDuration)
{
    // Clamped to between zero and half the slide: with 3 s slides, 2 becomes 1.5 and -1 becomes 0.
    return std::min(std::max(seconds, 0.0), slideDuration / 2);
}

// A stored duration that is not a finite number reads as the default.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// Reads the stored choices after the base level's; no reaction is connected
// yet, so nothing is written back except the output folder.
class Settings::Restorer : public AppUtils::Qml::SettingsViewModel::Restorer {
public:
    Restorer(QSettings& settings, Settings& vm) : AppUtils::Qml::SettingsViewModel::Restorer(settings, vm)
    {
        // Each read falls back to the value already in the member, so a missing key keeps it.
        vm.useAudioDuration_ = settings.value(key(useAudioDurationKey), vm.useAudioDuration_).toBool();
        vm.useKenBurns_ = settings.value(key(useKenBurnsKey), vm.useKenBurns_).toBool();
        vm.useFaceDetection_ = settings.value(key(useFaceDetectionKey), vm.useFaceDetection_).toBool();
        // Stored durations get the setters' limits: a hand-edited or damaged
        // store must not reach the engine as a zero-length or negative slide.
        const double slide = finiteOr(settings.value(key(slideDurationKey), vm.slideDuration_).toDouble(),
                                      defaultSlideDuration);
        vm.slideDuration_ = clampedSlideDuration(slide);
        const double transition = finiteOr(
            settings.value(key(transitionDurationKey), vm.transitionDuration_).toDouble(), defaultTransitionDuration);
        // Clamped against the slide duration already clamped above, so these two reads must stay
        // in this order.
        vm.transitionDuration_ = clampedTransitionDuration(transition, vm.slideDuration_);
        // Goes through the setter, so an empty stored value becomes the system movies folder.
        vm.setOutputFolder(settings.value(key(outputFolderKey), vm.outputFolder_).toString());
        vm.slideshowName_ = settings.value(key(slideshowNameKey), vm.slideshowName_).toString();
        vm.needClarify_ = settings.value(key(needClarifyKey), vm.needClarify_).toBool();
        vm.soundEnabled_ = settings.value(key(soundEnabledKey), vm.soundEnabled_).toBool();

        // Quality is stored as the enum's int value and mapped back to a position. The default 1
        // selects the quality whose value is 1. A value that matches none sets -1, which quality()
        // reads as MediumQuality.
        vm.qualityList_->setIndex(positionOf(qualityValues, settings.value(key(qualityKey), 1).toInt()));
        // Any other stored double gives -1, which aspect() reads as 4 : 3.
        vm.aspectList_->setIndex(positionOf(aspectValues, settings.value(key(aspectKey), classic).toDouble()));
        const int defaultFormat = Base::Platform::isWindows() ? WindowsFormat : MacFormat;
        // Looked up among the formats listed on this machine, so a stored UHD choice on a
        // non-64-bit-Intel machine gives -1, and format() then falls back to Mac OS.
        vm.formatList_->setIndex(
            positionOf(listedFormats(), settings.value(key(formatKey), defaultFormat).toInt()));
        // Sends the restored values to the slideshow in one go, since the index changes above
        // reach no handler yet.
        vm.apply();
    }
};

Settings::Settings(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow,
                   const QSharedPointer<SoftwareUpdate::Manager>& updateManager)
    : AppUtils::Qml::SettingsViewModel(updateManager), slideshow_(std::move(slideshow))
{
    // Labels are in the same order as qualityValues and aspectValues, so each list position
    // indexes both.
    qualityList_ = std::make_unique<Gui::ListModelWithIndex>(QVariantList{
        tr("Low", "Quality option"), tr("Medium ", "Quality option"), tr("High", "Quality option")});
    aspectList_ = std::make_unique<Gui::ListModelWithIndex>(
        QVariantList{QStringLiteral("16 : 9"), QStringLiteral("4 : 3"), QStringLiteral("1 : 2")});
    QVariantList formats;
    // Labels follow listedFormats, so label i and listed format i always agree.
    for (const Format format : listedFormats()) {
        const FormatRow& row = rowOf(format);
        // Rows with a translation comment go through tr; the others are shown exactly as written
        // in the table.
        formats << (row.labelComment ? tr(row.label, row.labelComment) : QString::fromLatin1(row.label));
    }
    formatList_ = std::make_unique<Gui::ListModelWithIndex>(formats);

    // Runs before the connections below, so restoring the list indices neither writes them back
    // nor applies per change.
    restore();

    connect(qualityList_.get(), &Gui::ListModelWithIndex::indexChanged, this, &Settings::onQualityVideoChanged);
    connect(aspectList_.get(), &Gui::ListModelWithIndex::indexChanged, this, &Settings::onAspectVideoChanged);
    connect(formatList_.get(), &Gui::ListModelWithIndex::indexChanged, this, &Settings::onFormatVideoChanged);
    // A format change then resets quality and aspect when its row asks for it. Those index changes
    // run the quality and aspect handlers in turn.
    connect(this, &Settings::formatVideoChanged, this, &Settings::changingQualityAndAspect);
}

Settings::~Settings() = default;

std::unique_ptr<AppUtils::Qml::SettingsViewModel::Restorer> Settings::cascadeRestore(QSettings& settings)
{
    // The Restorer does all its reading in its constructor, as soon as it is made here.
    return std::make_unique<Restorer>(settings, *this);
}

// Shared by the boolean setters. An unchanged value returns false and does nothing. Otherwise the
// method stores the value, emits the given signal through the member pointer, writes the key and
// returns true, so callers can apply.
bool Settings::storeFlag(bool& field, bool value, const char* name, void (Settings::*changed)())
{
    if (field == value)
        return false;
    field = value;
    emit(this->*changed)();
    // A default-constructed QSettings uses the application's organization and name; each setter
    // writes through a fresh one.
    QSettings().setValue(key(name), value);
    return true;
}

void Settings::setSoundEnabled(bool enabled)
{
    // Stored and signalled only; the sound and clarify flags never reach the slideshow.
    storeFlag(soundEnabled_, enabled, soundEnabledKey, &Settings::soundEnabledChanged);
}

void Settings::setNeedClarify(bool needClarify)
{
    storeFlag(needClarify_, needClarify, needClarifyKey, &Settings::needClarifyChanged);
}

void Settings::setUseAudioDuration(bool use)
{
    // These three flags are part of apply, so a real change resends all the slideshow settings.
    if (storeFlag(useAudioDuration_, use, useAudioDurationKey, &Settings::useAudioDurationChanged))
        apply();
}

void Settings::setUseKenBurns(bool use)
{
    if (storeFlag(useKenBurns_, use, useKenBurnsKey, &Settings::useKenBurnsChanged))
        apply();
}

void Settings::setUseFaceDetection(bool use)
{
    if (storeFlag(useFaceDetection_, use, useFaceDetectionKey, &Settings::useFaceDetectionChanged))
        apply();
}

void Settings::setSlideDuration(double seconds)
{
    // NaN and infinities are ignored, as are changes within epsilon. The check compares the
    // unclamped request, so 0.2 against a current 0.5 passes and stores 0.5 again.
    if (std::fabs(seconds - slideDuration_) <= epsilon || !std::isfinite(seconds))
        return;
    slideDuration_ = clampedSlideDuration(seconds);
    // Shrinking the slide can push the transition past half of it. For example, going from 4 s to
    // 2 s with a 1.5 s transition sets the transition to 1. That call emits, stores and applies on
    // its own before this method does the same.
    if (transitionDuration_ > slideDuration_ / 2)
        setTransitionDuration(slideDuration_ / 2);
    emit slideDurationChanged();
    QSettings().setValue(key(slideDurationKey), slideDuration_);
    apply();
}

void Settings::setTransitionDuration(double seconds)
{
    if (std::fabs(seconds - transitionDuration_) <= epsilon || !std::isfinite(seconds))
        return;
    // Clamped against the current slide duration, so asking for 5 with 3 s slides stores 1.5.
    transitionDuration_ = clampedTransitionDuration(seconds, slideDuration_);
    emit transitionDurationChanged();
    QSettings().setValue(key(transitionDurationKey), transitionDuration_);
    apply();
}

void Settings::setOutputFolder(const QString& folder)
{
    // No equality check: every call, the Restorer's included, emits and writes the folder.
    outputFolder_ = folder.isEmpty() ? Base::FileSystem::location(QStandardPaths::MoviesLocation, true, false)
                                     : folder;
    emit outputFolderChanged();
    QSettings().setValue(key(outputFolderKey), outputFolder_);
}

void Settings::setSlideshowName(const QString& name)
{
    if (name == slideshowName_)
        return;
    slideshowName_ = name;
    emit slideshowNameChanged();
    QSettings().setValue(key(slideshowNameKey), slideshowName_);
}

void Settings::setMode(Mode mode)
{
    if (mode == mode_)
        return;
    // Kept and signalled only; the mode is neither stored nor sent to the slideshow.
    mode_ = mode;
    emit modeChanged();
}

Settings::Format Settings::format() const
{
    const std::vector<Format> formats = listedFormats();
    const int position = formatList_->index();
    // Same fallback as rowOf: when no valid position is chosen, the format is Mac OS.
    return position >= 0 && position < static_cast<int>(formats.size()) ? formats[position] : MacFormat;
}

Settings::Quality Settings::quality() const
{
    return valueAt(qualityValues, qualityList_->index(), MediumQuality);
}

double Settings::aspect() const
{
    return valueAt(aspectValues, aspectList_->index(), classic);
}

double Settings::aspectDependingOfFormat() const
{
    const double fixed = rowOf(format()).aspect;
    // A row's fixed aspect wins over the list; for example, iPad gives 4 : 3 whatever aspect is
    // chosen.
    return fixed > 0 ? fixed : aspect();
}

bool Settings::aspectQualitySettingsEnabled() const
{
    return rowOf(format()).listsEnabled;
}

QString Settings::fileExtention() const
{
    return QLatin1String(rowOf(format()).extension);
}

QString Settings::preset() const
{
    const FormatRow& row = rowOf(format());
    if (!row.presetByQuality)
        return QLatin1String(row.preset);
    // For example, Windows at medium quality gives windows-medium; rows without presetByQuality,
    // such as iPad, return their preset unchanged.
    const char* level = quality() == HighQuality ? "-high" : quality() == MediumQuality ? "-medium" : "-low";
    return QLatin1String(row.preset) + QLatin1String(level);
}

QString Settings::qualityHint() const
{
    const FormatRow& row = rowOf(format());
    const Quality q = quality();
    // Precedence: a row width derives the height from the aspect, otherwise a row height is used,
    // otherwise the quality decides.
    int height = q == HighQuality ? 1080 : q == MediumQuality ? 720 : 480;
    if (row.width > 0)
        height = static_cast<int>(row.width / aspectDependingOfFormat());
    else if (row.height > 0)
        height = row.height;
    height = evenFloor(height);
    // For example, Windows at medium quality with 1 : 2 gives 360x720, and the vertical iPhone row
    // gives 960x1920.
    const int width = evenFloor(height * aspectDependingOfFormat());
    return tr("Video: %1x%2, %3, Audio: %4")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(row.videoCodec), QLatin1String(row.audioCodec));
}

void Settings::apply()
{
    // Without a slideshow, changes are only kept in members and stored.
    if (!slideshow_)
        return;
    auto settings = orvane::media_settings::create();
    namespace keys = orvane::media::slideshow2::keys;
    // Flags go as "1" or "0" strings, and the aspect is the format's fixed one when it has one;
    // quality and format are not sent here.
    settings->set_param(keys::kSlideDuration, slideDuration_)
        ->set_param(keys::kTransitionDuration, transitionDuration_)
        ->set_param(keys::kAlignToAudio, useAudioDuration_ ? "1" : "0")
        ->set_param(keys::kKenBurns, useKenBurns_ ? "1" : "0")
        ->set_param(keys::kFaceDetect, useFaceDetection_ ? "1" : "0")
        ->set_param(keys::kFrameAspect, aspectDependingOfFormat());
    slideshow_->apply_settings(settings);
}

void Settings::onQualityVideoChanged()
{
    emit qualityHintChanged();
    // No apply here, because none of the settings that apply sends depend on quality.
    QSettings().setValue(key(qualityKey), static_cast<int>(quality()));
}

void Settings::onAspectVideoChanged()
{
    emit qualityHintChanged();
    QSettings().setValue(key(aspectKey), aspect());
    // Applies because the frame aspect is one of the settings that apply sends.
    apply();
}

void Settings::onFormatVideoChanged()
{
    emit qualityHintChanged();
    // formatVideoChanged is connected to changingQualityAndAspect, so the lists may be reset
    // before the remaining signals go out and before the format is stored.
    emit formatVideoChanged();
    emit aspectQualitySettingsEnabledChanged();
    emit fileExtentionChanged();
    // Stored as the enum value, which the Restorer matches against listedFormats on the next
    // start.
    QSettings().setValue(key(formatKey), static_cast<int>(format()));
}

void Settings::changingQualityAndAspect()
{
    const FormatRow& row = rowOf(format());
    if (!row.setsLists)
        return;
    qualityList_->setIndex(positionOf(qualityValues, HighQuality));
    // Selects high quality and the row's fixed aspect; for example, iPad selects 4 : 3.
    aspectList_->setIndex(positionOf(aspectValues, row.aspect));
}

} // namespace ViewModel
