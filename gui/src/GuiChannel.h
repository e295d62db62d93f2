#pragma once
// Gui::guiLog: the Gui library's loggers, one per class, on the application
// log's channel "app_Gui". GUI thread only.
#include "orvane/logger.h"

namespace Gui {

// The logger of the named class, made on first use.
const orvane::logger_t<true>& guiLog(const char* className);

} // namespace Gui
