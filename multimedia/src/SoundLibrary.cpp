#include "SoundLibrary.h"

#include "Multimedia/AlertSound.h"

#include "orvane/on_demand_library.h"

namespace Multimedia {

const SoundLibrary& theSoundLibrary()
{
    static const orvane::on_demand_library library(kSoundLibraryFile, kSoundLibraryEntry, "sound library");
    return library.table<SoundLibrary>();
}

void playAlertSound(const QString& path)
{
    try {
        theSoundLibrary().playSound(path);
    } catch (const orvane::on_demand_library_error&) {
        // Logged where the library failed to load; an alert is no error.
    }
}

} // namespace Multimedia
