#pragma once
// The keys of media_settings that the slideshow, its photo manager and the
// producer read (slideshow_settings holds their values), written once: the
// view models and the SDK both name the constant.
//
//     show->apply_settings(media_settings::create<double>(keys::kSlideDuration, 6.0));

#include "orvane/media/settings_keys.h"

namespace orvane::media::slideshow2::keys {

using media::keys::kVideoFrameRate;

// The slideshow (apply_settings).
inline constexpr char kSlideDuration[] = "slide-duration";            // seconds
inline constexpr char kTransitionDuration[] = "transition-duration";  // seconds
inline constexpr char kAlignToAudio[] = "align-to-audio";             // "1": the music's length
inline constexpr char kKenBurns[] = "ken-burns";                      // "1": pan-and-zoom
inline constexpr char kFaceDetect[] = "face-detect";                  // "1": aimed at faces
inline constexpr char kFrameAspect[] = "frame-aspect";                // "16/9" or a number
inline constexpr char kFrameHeight[] = "frame-height";                // pixels
inline constexpr char kLimitSlides[] = "limit-slides";                // 0 or less: every slide

// The slideshow and its photo manager when they are made.
inline constexpr char kHardwareConcurrency[] = "hardware-concurrency";
inline constexpr char kFaceDetectXml[] = "facedetect-xml";                    // the cascade's text
inline constexpr char kFaceDetectXmlFilename[] = "facedetect-xml-filename";   // or its file
inline constexpr char kThumbnailMaxSideLength[] = "thumbnail-max-side-length";
inline constexpr char kCorrectOrientation[] = "correct-orientation";          // "1": by the EXIF tag

// The producer: one of the named output presets.
inline constexpr char kProducePreset[] = "produce-preset";

} // namespace orvane::media::slideshow2::keys
