#pragma once
// Alert sounds (a finished render, a notification): QSound::play through the
// sound library, loaded on the first sound. No sound when that library can't
// be loaded (its failure is logged once) or there is no sound server.
#include <QString>

namespace Multimedia {

void playAlertSound(const QString& path);

} // namespace Multimedia
