// orvane::archive: UniqueFd, OutputTree and the file helpers of the
// extractors.
#include "output_tree.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::archive {
namespace {

// Reads errno at once, so it must come before any other call that may change it.
std::error_code lastError()
{
    return {errno, std::system_category()};
}

// A folder handle only for walking and making entries inside it: O_PATH
// needs no read permission, O_NOFOLLOW refuses a link in its place.
int openFolderAt(int parent, const char* name)
{
    return ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    // Without this check a move onto itself would close the descriptor it then takes back.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

// The result of close is lost here; a caller that must know whether a written file is complete
// calls close() itself first.
UniqueFd::~UniqueFd()
{
    close();
}

int UniqueFd::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool UniqueFd::close()
{
    if (fd_ < 0)
        return true;
    // Linux frees the descriptor even when close fails: never retried.
    const int result = ::close(release());
    // An interrupted close counts as success, since the descriptor is gone either way.
    return result == 0 || errno == EINTR;
}

unsigned fileMode(unsigned mode)
{
    // Masking with 0777 drops the setuid, setgid and sticky bits: 06750 gives 0750.
    const unsigned permissions = mode & 0777u;
    return permissions ? permissions : 0664u;
}

bool writeAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of zero bytes for a nonzero size would loop forever; EIO gives the caller an
            // errno to report.
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

OutputTree::OutputTree(const std::string& root) : root_(root)
{
    // The output folder itself may be reached through links (a home folder
    // on another disk); only what lies below it is checked.
    rootFd_ = UniqueFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd_)
        throw std::system_error(lastError(), "can't open output folder '" + root + "'");
}

std::string OutputTree::fullPath(const PathElements& elements, std::size_t count) const
{
    const std::string relative = joinElements(elements, count);
    return relative.empty() ? root_ : root_ + "/" + relative;
}

UniqueFd OutputTree::openFolder(const PathElements& elements, std::size_t count, std::error_code& ec,
                                std::size_t& failedCount) const
{
    // Starts from a new descriptor of the root instead of rootFd_ itself, so the result can be
    // handed to the caller and closed while the root stays open.
    UniqueFd current(::openat(rootFd_.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current) {
        ec = lastError();
        failedCount = 0;
        return {};
    }
    for (std::size_t i = 0; i < count && i < elements.size(); ++i) {
        const char* name = elements[i].c_str();
        int next = openFolderAt(current.get(), name);
        if (next < 0 && errno == ENOENT) {
            // EEXIST means the name appeared after the failed open; the second open below then
            // decides whether it is a usable folder.
            if (::mkdirat(current.get(), name, 0755) != 0 && errno != EEXIST) {
                ec = lastError();
                // Counts the failing element: for a, b, c where b cannot be made this is 2, so
                // fullPath(elements, 2) names that folder.
                failedCount = i + 1;
                return {};
            }
            next = openFolderAt(current.get(), name);
        }
        if (next < 0) {
            ec = lastError();
            failedCount = i + 1;
            return {};
        }
        current = UniqueFd(next);
    }
    ec.clear();
    return current;
}

UniqueFd OutputTree::createFile(int folder, const std::string& name, std::error_code& ec)
{
    // O_TRUNC empties an existing file, and O_NOFOLLOW makes the open fail when a link stands at
    // the name.
    UniqueFd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file)
        ec.clear();
    else
        ec = lastError();
    return file;
}

// Links are only recorded here, because makeLinks needs every link of the archive to check each
// one.
void OutputTree::deferLink(PathElements path, std::string target)
{
    links_.push_back({std::move(path), std::move(target)});
}

bool OutputTree::allowed(const Link& link, const std::set<std::string>& linkPaths) const
{
    const std::string& target = link.target;
    if (target.empty() || target.front() == '/' || target.size() > kMaxEntryNameBytes)
        return false;
    // The link's own folder: no other link on the way.
    PathElements walked(link.path.begin(), link.path.end() - 1);
    // The link path needs at least one element, its last being the link's own name; for a/b/l the
    // prefixes a and a/b are checked.
    for (std::size_t i = 1; i <= walked.size(); ++i)
        if (linkPaths.count(joinElements(walked, i)))
            return false;
    // The target read from there: never above the output folder, and a link
    // may be where it ends but not where it passes.
    std::size_t begin = 0;
    // Using <= gives the text after the last slash its own turn, empty or not; begin passes the
    // size only after that.
    while (begin <= target.size()) {
        std::size_t end = target.find('/', begin);
        if (end == std::string::npos)
            end = target.size();
        const std::string element = target.substr(begin, end - begin);
        // True when nothing but slashes follows, so in "x/" the element x counts as where the
        // target ends.
        const bool last = target.find_first_not_of('/', end) == std::string::npos;
        if (element == "..") {
            if (walked.empty())
                return false;
            // A link a/l with target ../../x empties walked at the first .. and is refused at the
            // second; ../x from there is allowed.
            walked.pop_back();
        } else if (!element.empty() && element != ".") {
            walked.push_back(element);
            // A link m with target b/l/f is refused when b/l is another link of the archive, while
            // the target b/l alone is allowed.
            if (!last && linkPaths.count(joinElements(walked, walked.size())))
                return false;
        }
        begin = end + 1;
    }
    return true;
}

std::optional<OutputTree::LinkFailure> OutputTree::makeLinks() const
{
    std::set<std::string> linkPaths;
    // Every link path is gathered first, so links later in archive order are checked too.
    for (const Link& link : links_)
        linkPaths.insert(joinElements(link.path, link.path.size()));
    for (const Link& link : links_) {
        // Links made before the refused one stay on disk.
        if (!allowed(link, linkPaths))
            return LinkFailure{link.target, std::error_code(EPERM, std::system_category())};
        std::error_code ec;
        std::size_t failedCount = 0;
        // Missing folders on the link's path are made as for any other entry.
        const UniqueFd folder = openFolder(link.path, link.path.size() - 1, ec, failedCount);
        if (!folder)
            return LinkFailure{link.target, ec};
        if (::symlinkat(link.target.c_str(), folder.get(), link.path.back().c_str()) != 0)
            return LinkFailure{link.target, lastError()};
    }
    return std::nullopt;
}

} // namespace orvane::archive
