#include "extract_support.h"

#include "support/run_process.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace framory::test {

Extracted extractArchive(ArchiveFormat format, const std::string& archive, const std::string& output, int stopAfter)
{
    fs::create_directories(output);
    RecordingDelegate delegate(stopAfter);
    delegate.result.code = format == ArchiveFormat::SevenZip
                               ? orvane::lzmacxx::Decoder::start(delegate, archive, output)
                               : orvane::minizipcxx::Unzip::start(delegate, archive, output);
    return delegate.result;
}

void runIn(const fs::path& folder, const std::vector<std::string>& argv)
{
    std::vector<std::string> command{"sh", "-c", "cd \"$0\" && exec \"$@\"", folder.string()};
    command.insert(command.end(), argv.begin(), argv.end());
    const ProcessResult result = runProcess(command);
    ASSERT_EQ(result.exitCode, 0) << argv.front() << ": " << result.output << result.errors;
}

std::vector<std::string> topLevelNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string treeListing(const fs::path& root)
{
    std::vector<std::string> lines;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) {
            lines.push_back("? " + relative);
            continue;
        }
        std::ostringstream line;
        if (S_ISDIR(st.st_mode))
            line << "d " << relative;
        else if (S_ISLNK(st.st_mode))
            line << "l " << relative << " -> " << fs::read_symlink(it->path()).string();
        else
            line << "f " << relative << ' ' << std::oct << (st.st_mode & 07777) << std::dec << ' ' << st.st_size;
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines)
        listing += line + '\n';
    return listing;
}

int diffTrees(const fs::path& a, const fs::path& b)
{
    return runProcess({"diff", "-r", "--no-dereference", a.string(), b.string()}).exitCode;
}

void flipByte(const std::string& path, long offset)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const long size = static_cast<long>(file.tellg());
    const long at = offset < 0 ? size + offset : offset;
    ASSERT_TRUE(at >= 0 && at < size) << path;
    file.seekg(at);
    char byte = 0;
    file.read(&byte, 1);
    byte = static_cast<char>(byte ^ 0xff);
    file.seekp(at);
    file.write(&byte, 1);
}

} // namespace framory::test
