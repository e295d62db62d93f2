// orvane::archive: free space before, and byte counts during, an extraction.
#include "unpack_budget.h"

#include "entry_name.h"

#include <boost/format.hpp>

#include <sys/statvfs.h>

#include <cerrno>
#include <limits>
#include <system_error>

namespace orvane::archive {

std::uint64_t addSizes(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // For example, a = max - 5 and b = 10 give max instead of 4.
    return a > most - b ? most : a + b;
}

std::optional<std::string> spaceShortage(const std::string& folder, std::uint64_t declared)
{
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        throw std::system_error(errno, std::system_category(), "can't read the free space of '" + folder + "'");
    // What an unprivileged writer may use.
    const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    // Because the sum saturates, a huge declared size is reported as a shortage rather than
    // wrapping to a small number.
    if (addSizes(declared, kKeptFreeBytes) <= free)
        return std::nullopt;
    return (boost::format("not enough free space: %1% bytes to extract, %2% bytes free, %3% kept free") % declared %
            free % kKeptFreeBytes)
        .str();
}

bool EntryBytes::take(std::size_t size)
{
    // If the bytes would go past the declared size, left_ is not changed, so a rejected call
    // counts nothing.
    if (size > left_)
        return false;
    left_ -= size;
    return true;
}

std::string EntryBytes::mismatchMessage(const std::string& name) const
{
    return (boost::format("entry '%1%' does not hold its declared %2% bytes") % escapeControls(name) % declared_).str();
}

} // namespace orvane::archive
