// Gui::guiLog
#include "GuiChannel.h"

#include <map>
#include <string>

namespace Gui {

const orvane::logger_t<true>& guiLog(const char* className)
{
    // One logger per class name, kept until exit; std::map references survive later inserts, so
    // returned references stay valid.
    static std::map<std::string, orvane::logger_t<true>> loggers;
    auto found = loggers.find(className);
    if (found == loggers.end())
        found = loggers.emplace(className, orvane::logger_t<true>("app_Gui", className)).first;
    return found->second;
}

} // namespace Gui
