#pragma once
// What a render reads from the rest of the editor when it starts: the export
// settings and the storyboard's first photo (shown before the first frame).
// The main view model answers from the settings and storyboard view models.
#include <QString>

namespace ViewModel {

class RenderInputs {
public:
    virtual ~RenderInputs() = default;

    // Name of the output preset of the producer.
    virtual QString preset() const = 0;
    virtual QString outputFolder() const = 0;
    virtual QString slideshowName() const = 0;
    // With its dot, e.g. ".mp4".
    virtual QString fileExtention() const = 0;
    // Whether a finished render plays the completion sound.
    virtual bool soundEnabled() const = 0;
    // Image provider id of the storyboard's first photo; empty without slides.
    virtual QString firstPhotoId() const = 0;
};

} // namespace ViewModel
