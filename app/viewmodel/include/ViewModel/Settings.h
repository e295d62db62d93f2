#pragma once
// ViewModel::Settings: every user choice that shapes the slideshow and its
// output file (timing, effects, format, quality, aspect, folder and name),
// kept in the group "Settings" of QSettings. The slideshow-wide values are
// pushed into the engine by apply(); the render asks preset(),
// fileExtention(), outputFolder() and slideshowName() when it starts.
#include "AppUtils/Qml/SettingsViewModel.h"
#include "Gui/ListModelWithIndex.h"
#include "ViewModel/SettingsKeys.h"

#include <QString>

#include <boost/shared_ptr.hpp>

#include <memory>

namespace orvane::media::slideshow2 {
class slideshow;
}

namespace ViewModel {

class Settings : public AppUtils::Qml::SettingsViewModel {
    Q_OBJECT
    Q_PROPERTY(bool soundEnabled READ soundEnabled WRITE setSoundEnabled NOTIFY soundEnabledChanged)
    Q_PROPERTY(bool needClarify READ needClarify WRITE setNeedClarify NOTIFY needClarifyChanged)
    Q_PROPERTY(double slideDuration READ slideDuration WRITE setSlideDuration NOTIFY slideDurationChanged)
    Q_PROPERTY(double transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY
                   transitionDurationChanged)
    Q_PROPERTY(bool useAudioDuration READ useAudioDuration WRITE setUseAudioDuration NOTIFY useAudioDurationChanged)
    Q_PROPERTY(bool useKenBurns READ useKenBurns WRITE setUseKenBurns NOTIFY useKenBurnsChanged)
    Q_PROPERTY(bool useFaceDetection READ useFaceDetection WRITE setUseFaceDetection NOTIFY useFaceDetectionChanged)
    Q_PROPERTY(bool aspectQualitySettingsEnabled READ aspectQualitySettingsEnabled NOTIFY
                   aspectQualitySettingsEnabledChanged)
    Q_PROPERTY(QString qualityHint READ qualityHint NOTIFY qualityHintChanged)
    Q_PROPERTY(Gui::ListModelWithIndex* qualityVideoList READ qualityVideoList CONSTANT)
    Q_PROPERTY(Gui::ListModelWithIndex* aspectVideoList READ aspectVideoList CONSTANT)
    Q_PROPERTY(Gui::ListModelWithIndex* formatVideoList READ formatVideoList CONSTANT)
    Q_PROPERTY(QString outputFolder READ outputFolder WRITE setOutputFolder NOTIFY outputFolderChanged)
    Q_PROPERTY(QString slideshowName READ slideshowName WRITE setSlideshowName NOTIFY slideshowNameChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
public:
    enum Format {
        WindowsFormat = 0,
        MacFormat = 1,
        IPhone8Format = 2,
        IPhoneXFormat = 3,
        IPadFormat = 4,
        YouTubeFormat = 5,
        FacebookFormat = 6,
        UHDFormat = 7,
        IPhoneFormat = 8,
        IPhoneFormatVertical = 9,
    };
    Q_ENUM(Format)
    enum Quality { LowQuality = 0, MediumQuality = 1, HighQuality = 2 };
    Q_ENUM(Quality)
    enum Mode { DefaultMode = 0, ConvertMode = 1 };
    Q_ENUM(Mode)

    // Reads the stored choices and applies them to the slideshow.
    Settings(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow,
             const QSharedPointer<SoftwareUpdate::Manager>& updateManager);
    ~Settings() override;

    bool soundEnabled() const { return soundEnabled_; }
    void setSoundEnabled(bool enabled);
    bool needClarify() const { return needClarify_; }
    void setNeedClarify(bool needClarify);
    bool useAudioDuration() const { return useAudioDuration_; }
    void setUseAudioDuration(bool use);
    bool useKenBurns() const { return useKenBurns_; }
    void setUseKenBurns(bool use);
    bool useFaceDetection() const { return useFaceDetection_; }
    void setUseFaceDetection(bool use);

    // Seconds; at least 0.5. A shorter slide shortens the transition first.
    double slideDuration() const { return slideDuration_; }
    void setSlideDuration(double seconds);
    // Seconds; between 0 and half the slide duration.
    double transitionDuration() const { return transitionDuration_; }
    void setTransitionDuration(double seconds);

    bool aspectQualitySettingsEnabled() const;
    QString qualityHint() const;

    Gui::ListModelWithIndex* qualityVideoList() const { return qualityList_.get(); }
    Gui::ListModelWithIndex* aspectVideoList() const { return aspectList_.get(); }
    Gui::ListModelWithIndex* formatVideoList() const { return formatList_.get(); }

    QString outputFolder() const { return outputFolder_; }
    // Empty: the Movies folder followed by the application name (not made
    // here). Always announced and stored.
    void setOutputFolder(const QString& folder);
    QString slideshowName() const { return slideshowName_; }
    void setSlideshowName(const QString& name);
    Mode mode() const { return mode_; }
    void setMode(Mode mode);

    // The chosen values; a list with nothing chosen reads as the first-run
    // choice (Mac OS, Medium, 4 : 3).
    Format format() const;
    Quality quality() const;
    double aspect() const;
    // The frame aspect of the output: fixed by the device formats, else aspect().
    double aspectDependingOfFormat() const;
    // The engine's output preset name for the format and quality.
    QString preset() const;
    // ".avi", ".mp4" or ".m4v".
    QString fileExtention() const;

    // Hands the slideshow-wide values to the engine.
    Q_INVOKABLE void apply();

signals:
    void needClarifyChanged();
    void soundEnabledChanged();
    void useAudioDurationChanged();
    void useKenBurnsChanged();
    void useFaceDetectionChanged();
    void slideDurationChanged();
    void transitionDurationChanged();
    void aspectQualitySettingsEnabledChanged();
    void qualityHintChanged();
    void formatVideoChanged();
    void outputFolderChanged();
    void slideshowNameChanged();
    void fileExtentionChanged();
    void modeChanged();

protected:
    class Restorer;
    std::unique_ptr<AppUtils::Qml::SettingsViewModel::Restorer> cascadeRestore(QSettings& settings) override;

private slots:
    void onQualityVideoChanged();
    void onAspectVideoChanged();
    void onFormatVideoChanged();
    void changingQualityAndAspect();

private:
    // Stores a switch: ignored when equal, else announced and written.
    bool storeFlag(bool& field, bool value, const char* key, void (Settings::*changed)());

    boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow_;
    bool needClarify_ = true;
    bool soundEnabled_ = false;
    bool useAudioDuration_ = false;
    bool useKenBurns_ = true;
    bool useFaceDetection_ = true;
    double slideDuration_ = SettingsKeys::defaultSlideDuration;
    double transitionDuration_ = SettingsKeys::defaultTransitionDuration;
    std::unique_ptr<Gui::ListModelWithIndex> qualityList_;
    std::unique_ptr<Gui::ListModelWithIndex> aspectList_;
    std::unique_ptr<Gui::ListModelWithIndex> formatList_;
    QString outputFolder_;
    QString slideshowName_ = QStringLiteral("My slideshow");
    Mode mode_ = DefaultMode;
};

} // namespace ViewModel
