// ViewModel::Settings
#include "ViewModel/Settings.h"

#include "Base/FileSystem.h"
#include "Base/Platform.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slideshow.h"

#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <cmath>
#include <limits>

namespace ViewModel {
namespace {

constexpr char needClarifyKey[] = "Settings/needClarify";
constexpr char soundEnabledKey[] = "Settings/soundEnabled";
constexpr char useAudioDurationKey[] = "Settings/useAudioDuration";
constexpr char useKenBurnsKey[] = "Settings/useKenBurns";
constexpr char useFaceDetectionKey[] = "Settings/useFaceDetection";
constexpr char slideDurationKey[] = "Settings/slideDuration";
constexpr char transitionDurationKey[] = "Settings/transitionDuration";
constexpr char qualityKey[] = "Settings/quality";
constexpr char aspectKey[] = "Settings/aspect";
constexpr char formatKey[] = "Settings/format";
constexpr char outputFolderKey[] = "Settings/outputFolder";
constexpr char slideshowNameKey[] = "Settings/slideshowName";

constexpr double defaultSlideDuration = 6.0;
constexpr double defaultTransitionDuration = 1.2;
constexpr double minimumSlideDuration = 0.5;
constexpr double epsilon = std::numeric_limits<double>::epsilon();

constexpr double wide = 16.0 / 9.0;
constexpr double classic = 4.0 / 3.0;

// What each list position stands for, in list order.
constexpr std::array<Settings::Quality, 3> qualityValues{Settings::LowQuality, Settings::MediumQuality,
                                                         Settings::HighQuality};
constexpr std::array<double, 3> aspectValues{wide, classic, 0.5};
constexpr std::array<Settings::Format, 7> formatValues{
    Settings::WindowsFormat, Settings::MacFormat,      Settings::IPhoneFormatVertical, Settings::IPadFormat,
    Settings::YouTubeFormat, Settings::FacebookFormat, Settings::UHDFormat};

QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

// The position holding `value`, -1 when none does (exact comparison).
template <typename Values, typename Value>
int positionOf(const Values& values, Value value)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return static_cast<int>(i);
    return -1;
}

// The value at the list's position; `fallback` when nothing valid is chosen.
template <typename Values>
auto valueAt(const Values& values, int position, typename Values::value_type fallback)
{
    return position >= 0 && position < static_cast<int>(values.size()) ? values[position] : fallback;
}

int evenFloor(double value)
{
    const int whole = static_cast<int>(value);
    return whole - whole % 2;
}

double clampedSlideDuration(double seconds)
{
    return std::max(seconds, minimumSlideDuration);
}

double clampedTransitionDuration(double seconds, double slideDuration)
{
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
        vm.transitionDuration_ = clampedTransitionDuration(transition, vm.slideDuration_);
        vm.setOutputFolder(settings.value(key(outputFolderKey), vm.outputFolder_).toString());
        vm.slideshowName_ = settings.value(key(slideshowNameKey), vm.slideshowName_).toString();
        vm.needClarify_ = settings.value(key(needClarifyKey), vm.needClarify_).toBool();
        vm.soundEnabled_ = settings.value(key(soundEnabledKey), vm.soundEnabled_).toBool();

        vm.qualityList_->setIndex(positionOf(qualityValues, settings.value(key(qualityKey), 1).toInt()));
        vm.aspectList_->setIndex(positionOf(aspectValues, settings.value(key(aspectKey), classic).toDouble()));
        const int defaultFormat = Base::Platform::isWindows() ? WindowsFormat : MacFormat;
        vm.formatList_->setIndex(positionOf(formatValues, settings.value(key(formatKey), defaultFormat).toInt()));
        vm.apply();
    }
};

Settings::Settings(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow,
                   const QSharedPointer<SoftwareUpdate::Manager>& updateManager)
    : AppUtils::Qml::SettingsViewModel(updateManager), slideshow_(std::move(slideshow))
{
    qualityList_ = std::make_unique<Gui::ListModelWithIndex>(QVariantList{
        tr("Low", "Quality option"), tr("Medium ", "Quality option"), tr("High", "Quality option")});
    aspectList_ = std::make_unique<Gui::ListModelWithIndex>(
        QVariantList{QStringLiteral("16 : 9"), QStringLiteral("4 : 3"), QStringLiteral("1 : 2")});
    QVariantList formats{QStringLiteral("Windows"),
                         QStringLiteral("Mac OS"),
                         QStringLiteral("iPhone"),
                         QStringLiteral("iPad"),
                         tr("YouTube Video", "format Option"),
                         tr("Facebook Video", "format Option")};
    if (Base::Platform::architecture() == Base::Platform::X64)
        formats << QStringLiteral("4K Ultra HD Standart");
    formatList_ = std::make_unique<Gui::ListModelWithIndex>(formats);

    restore();

    connect(qualityList_.get(), &Gui::ListModelWithIndex::indexChanged, this, &Settings::onQualityVideoChanged);
    connect(aspectList_.get(), &Gui::ListModelWithIndex::indexChanged, this, &Settings::onAspectVideoChanged);
    connect(formatList_.get(), &Gui::ListModelWithIndex::indexChanged, this, &Settings::onFormatVideoChanged);
    connect(this, &Settings::formatVideoChanged, this, &Settings::changingQualityAndAspect);
}

Settings::~Settings() = default;

std::unique_ptr<AppUtils::Qml::SettingsViewModel::Restorer> Settings::cascadeRestore(QSettings& settings)
{
    return std::make_unique<Restorer>(settings, *this);
}

bool Settings::storeFlag(bool& field, bool value, const char* name, void (Settings::*changed)())
{
    if (field == value)
        return false;
    field = value;
    emit(this->*changed)();
    QSettings().setValue(key(name), value);
    return true;
}

void Settings::setSoundEnabled(bool enabled)
{
    storeFlag(soundEnabled_, enabled, soundEnabledKey, &Settings::soundEnabledChanged);
}

void Settings::setNeedClarify(bool needClarify)
{
    storeFlag(needClarify_, needClarify, needClarifyKey, &Settings::needClarifyChanged);
}

void Settings::setUseAudioDuration(bool use)
{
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
    if (std::fabs(seconds - slideDuration_) <= epsilon || !std::isfinite(seconds))
        return;
    slideDuration_ = clampedSlideDuration(seconds);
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
    transitionDuration_ = clampedTransitionDuration(seconds, slideDuration_);
    emit transitionDurationChanged();
    QSettings().setValue(key(transitionDurationKey), transitionDuration_);
    apply();
}

void Settings::setOutputFolder(const QString& folder)
{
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
    mode_ = mode;
    emit modeChanged();
}

Settings::Format Settings::format() const
{
    return valueAt(formatValues, formatList_->index(), MacFormat);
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
    switch (format()) {
    case IPhone8Format:
    case UHDFormat:
        return wide;
    case IPhoneXFormat:
    case IPhoneFormat:
        return 2.0;
    case IPadFormat:
        return classic;
    case IPhoneFormatVertical:
        return 0.5;
    default:
        return aspect();
    }
}

bool Settings::aspectQualitySettingsEnabled() const
{
    const Format f = format();
    return f < IPhone8Format || f > IPhoneFormatVertical || f == YouTubeFormat || f == FacebookFormat;
}

QString Settings::fileExtention() const
{
    switch (format()) {
    case WindowsFormat:
        return QStringLiteral(".avi");
    case MacFormat:
    case YouTubeFormat:
    case FacebookFormat:
    case UHDFormat:
        return QStringLiteral(".mp4");
    case IPhone8Format:
    case IPhoneXFormat:
    case IPadFormat:
    case IPhoneFormat:
    case IPhoneFormatVertical:
        return QStringLiteral(".m4v");
    }
    return QString();
}

QString Settings::preset() const
{
    const auto byQuality = [this](const char* family) {
        const char* level = quality() == HighQuality ? "-high" : quality() == MediumQuality ? "-medium" : "-low";
        return QLatin1String(family) + QLatin1String(level);
    };
    switch (format()) {
    case WindowsFormat:
        return byQuality("windows");
    case YouTubeFormat:
    case FacebookFormat:
        return byQuality("tube");
    case IPhone8Format:
        return QStringLiteral("iphone8");
    case IPhoneXFormat:
        return QStringLiteral("iphoneX");
    case IPadFormat:
        return QStringLiteral("ipad2021");
    case UHDFormat:
        return QStringLiteral("mac-4k");
    case IPhoneFormat:
        return QStringLiteral("iphone2021");
    case IPhoneFormatVertical:
        return QStringLiteral("iphone2021vertical");
    default:
        return byQuality("mac");
    }
}

QString Settings::qualityHint() const
{
    QString video = QStringLiteral("H264");
    QString audio = QStringLiteral("AAC");
    const Quality q = quality();
    int height = q == HighQuality ? 1080 : q == MediumQuality ? 720 : 480;
    switch (format()) {
    case WindowsFormat:
        video = QStringLiteral("MPEG4");
        audio = QStringLiteral("MP3");
        break;
    case MacFormat:
    case YouTubeFormat:
    case FacebookFormat:
        break;
    case IPhone8Format:
    case IPhoneXFormat:
    case IPhoneFormat:
        height = 720;
        break;
    case IPadFormat:
        height = 1080;
        break;
    case UHDFormat:
        height = static_cast<int>(3840 / aspectDependingOfFormat());
        break;
    case IPhoneFormatVertical:
        height = 1920;
        break;
    }
    height = evenFloor(height);
    const int width = evenFloor(height * aspectDependingOfFormat());
    return tr("Video: %1x%2, %3, Audio: %4").arg(width).arg(height).arg(video, audio);
}

void Settings::apply()
{
    if (!slideshow_)
        return;
    auto settings = orvane::media_settings::create();
    settings->set_param("slide-duration", slideDuration_)
        ->set_param("transition-duration", transitionDuration_)
        ->set_param("align-to-audio", useAudioDuration_ ? "1" : "0")
        ->set_param("ken-burns", useKenBurns_ ? "1" : "0")
        ->set_param("face-detect", useFaceDetection_ ? "1" : "0")
        ->set_param("frame-aspect", aspectDependingOfFormat());
    slideshow_->apply_settings(settings);
}

void Settings::onQualityVideoChanged()
{
    emit qualityHintChanged();
    QSettings().setValue(key(qualityKey), static_cast<int>(quality()));
}

void Settings::onAspectVideoChanged()
{
    emit qualityHintChanged();
    QSettings().setValue(key(aspectKey), aspect());
    apply();
}

void Settings::onFormatVideoChanged()
{
    emit qualityHintChanged();
    emit formatVideoChanged();
    emit aspectQualitySettingsEnabledChanged();
    emit fileExtentionChanged();
    QSettings().setValue(key(formatKey), static_cast<int>(format()));
}

void Settings::changingQualityAndAspect()
{
    double fixedAspect = 0;
    switch (format()) {
    case IPhone8Format:
    case UHDFormat:
        fixedAspect = wide;
        break;
    case IPhoneXFormat:
        fixedAspect = 2.0;
        break;
    case IPadFormat:
        fixedAspect = classic;
        break;
    case IPhoneFormatVertical:
        fixedAspect = 0.5;
        break;
    default:
        return;
    }
    qualityList_->setIndex(positionOf(qualityValues, HighQuality));
    aspectList_->setIndex(positionOf(aspectValues, fixedAspect));
}

} // namespace ViewModel
