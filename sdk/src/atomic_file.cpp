#include "orvane/atomic_file.h"

#include "orvane/errors.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

// Opens a new file beside `target` under a name no one else uses; the name
// starts with a dot so that folder listings skip it while it is written.
int openTemporary(const boost::filesystem::path& target, boost::filesystem::path& temporary, unsigned mode = 0666)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(random()));
        // The umask applies, as for any newly created file.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool keepPermissions(int fd, const boost::filesystem::path& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0)
        return errno == ENOENT;
    return ::fchmod(fd, existing.st_mode & 07777) == 0;
}

// Makes the rename itself durable; a folder that cannot be synced does not
// undo a replacement that already happened.
void syncFolder(const boost::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the written file the target's permission bits, flushes and closes it
// (closing `fd` in any case) and renames it over the target.
bool replaceTarget(int fd, const boost::filesystem::path& temporary, const boost::filesystem::path& target)
{
    bool done = keepPermissions(fd, target) && ::fsync(fd) == 0;
    done = ::close(fd) == 0 && done;
    return done && ::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace

bool writeFileAtomically(const boost::filesystem::path& target, const unsigned char* data, std::size_t size,
                         unsigned newFileMode)
{
    const boost::filesystem::path folder = target.parent_path();
    boost::system::error_code ec;
    if (!folder.empty())
        boost::filesystem::create_directories(folder, ec);
    if (ec)
        return false;

    boost::filesystem::path temporary;
    const int fd = openTemporary(target, temporary, newFileMode);
    if (fd < 0)
        return false;

    const bool written = writeAll(fd, data, size);
    if (!written)
        ::close(fd);
    if (!written || !replaceTarget(fd, temporary, target)) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

replacement_file::replacement_file(const boost::filesystem::path& target) : target_(target.string())
{
    boost::filesystem::path temporary;
    const int fd = openTemporary(target, temporary);
    if (fd < 0) {
        const int error = errno;
        BOOST_THROW_EXCEPTION(errors::failure("cannot create a file beside " + target_)
                              << boost::errinfo_errno(error) << boost::errinfo_file_name(target_));
    }
    ::close(fd);
    path_ = temporary.string();
}

replacement_file::~replacement_file()
{
    if (!committed_)
        ::unlink(path_.c_str());
}

void replacement_file::commit()
{
    // Opened again for the flush: the writer has closed its own descriptor.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    const int openError = errno;
    if (fd < 0 || !replaceTarget(fd, path_, target_)) {
        const int error = fd < 0 ? openError : errno;
        BOOST_THROW_EXCEPTION(errors::failure("cannot replace " + target_)
                              << boost::errinfo_errno(error) << boost::errinfo_file_name(target_));
    }
    committed_ = true;
    syncFolder(boost::filesystem::path(target_).parent_path());
}

} // namespace orvane
