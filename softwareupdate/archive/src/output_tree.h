#pragma once
// orvane::archive::OutputTree: the one way the extractors touch the disk.
// Every folder is reached element by element from the output folder without
// following a symbolic link, so no entry can be written outside it; the
// archive's links are made last, only when they stay inside.
#include "entry_name.h"

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace orvane::archive {

// An owned file descriptor; -1 when none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    // Closes now; false (errno set) when the close reported a failure, which
    // for a written file means data that never reached it.
    bool close();

private:
    int fd_ = -1;
};

// The permission bits a file gets from an entry's Unix mode: never setuid,
// setgid or sticky; no bits at all gives 0664.
unsigned fileMode(unsigned mode);

// Writes all `size` bytes at `offset`; false (errno set) when the file takes
// fewer (a full disk, a file size limit).
bool writeAll(int fd, const char* data, std::size_t size, off_t offset);

class OutputTree {
public:
    // Throws std::system_error when the folder cannot be opened.
    explicit OutputTree(const std::string& root);

    // The output folder, "/", and the first `count` elements.
    std::string fullPath(const PathElements& elements, std::size_t count) const;

    // The folder of the first `count` elements, made where missing (mode
    // 0755 before the umask). On failure: the code, and in `failedCount` the
    // number of elements of the folder that could not be made or opened.
    UniqueFd openFolder(const PathElements& elements, std::size_t count, std::error_code& ec,
                        std::size_t& failedCount) const;

    // Creates or empties `name` in `folder` for writing (mode 0600 until the
    // caller sets the entry's); an existing link there is not followed.
    static UniqueFd createFile(int folder, const std::string& name, std::error_code& ec);

    // Keeps a link entry for makeLinks.
    void deferLink(PathElements path, std::string target);

    struct LinkFailure {
        std::string target;
        std::error_code ec;
    };
    // Makes the kept links in archive order. A link is made only when its
    // target is relative, stays inside the output folder read lexically from
    // the link's own folder, and neither the link's folder nor the target's
    // path passes through another link of the archive; otherwise, or when the
    // system refuses it, the first such link ends the work (EPERM for a
    // refused one).
    std::optional<LinkFailure> makeLinks() const;

private:
    struct Link {
        PathElements path;
        std::string target;
    };
    bool allowed(const Link& link, const std::set<std::string>& linkPaths) const;

    std::string root_;
    UniqueFd rootFd_;
    std::vector<Link> links_;
};

} // namespace orvane::archive
