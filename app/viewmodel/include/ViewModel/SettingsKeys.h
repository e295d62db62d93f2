/*
 * The keys already carry the "Settings/" prefix, so each one works as a full QSettings key without
 * opening the group first.
 */
#pragma once
// The QSettings keys of ViewModel::Settings (group "Settings") and the
// defaults of its durations, written once.

namespace ViewModel::SettingsKeys {

inline constexpr char needClarifyKey[] = "Settings/needClarify";
inline constexpr char soundEnabledKey[] = "Settings/soundEnabled";
inline constexpr char useAudioDurationKey[] = "Settings/useAudioDuration";
inline constexpr char useKenBurnsKey[] = "Settings/useKenBurns";
inline constexpr char useFaceDetectionKey[] = "Settings/useFaceDetection";
inline constexpr char slideDurationKey[] = "Settings/slideDuration";
inline constexpr char transitionDurationKey[] = "Settings/transitionDuration";
inline constexpr char qualityKey[] = "Settings/quality";
inline constexpr char aspectKey[] = "Settings/aspect";
inline constexpr char formatKey[] = "Settings/format";
inline constexpr char outputFolderKey[] = "Settings/outputFolder";
inline constexpr char slideshowNameKey[] = "Settings/slideshowName";

// Seconds.
inline constexpr double defaultSlideDuration = 6.0;
inline constexpr double defaultTransitionDuration = 1.2;

} // namespace ViewModel::SettingsKeys
