#pragma once
// A core over a fresh library folder, with its SDK log in a file of its own
// so that cases can read what it wrote.

#include "orvane/instagram2/nimbra_core.h"
#include "orvane/log.h"

#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <boost/make_shared.hpp>

#include <string>

namespace framory::test {

struct LibraryFixture {
    TempDir temp;
    std::wstring folder = (temp.path() / "library").wstring();
    std::string logPath = temp.file("sdk.log");
    boost::shared_ptr<orvane::Log> log = boost::make_shared<orvane::Log>(std::wstring(logPath.begin(), logPath.end()));

    boost::shared_ptr<orvane::instagram2::NimbraCore> makeCore(const std::string& databaseName = "nimbra")
    {
        return orvane::instagram2::NimbraCore::create(folder, false, {2, log, databaseName, {}, {}});
    }
    std::string logText() const { return readFile(logPath); }
    // How many lines of the SDK log have this level, tag ("" for none) and
    // text prefix.
    int logged(int level, const std::string& tag, const std::string& prefix) const
    {
        const std::string head = "[" + std::to_string(level) + "] " + (tag.empty() ? "" : " [" + tag + "] ") + prefix;
        int count = 0;
        const std::string text = logText();
        for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
            ++count;
        return count;
    }
    std::string file(const std::string& name) const { return (temp.path() / "library" / name).string(); }
};

} // namespace framory::test
