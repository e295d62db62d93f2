// The photo library's folder layout and the stored (relative) path form.
#include "orvane/instagram2/storage_layout.h"

#include "orvane/encoding.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/path_utils.h"

#include "files/path_text.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>

namespace orvane::instagram2 {

namespace fs = boost::filesystem;

namespace {

// A location gives "displayName (title)", a tag gives "#title", and any other type gives the title
// alone.
std::string folderNameOf(const Subscription& source)
{
    switch (source.type()) {
    case Subscription::Location:
        return source.displayName() + " (" + source.title() + ")";
    case Subscription::Tag:
        return "#" + source.title();
    default:
        return source.title();
    }
}

// Whether `child` lies strictly below `parent`, both lexically normal.
bool isStrictlyBelow(const fs::path& parent, const fs::path& child)
{
    // Walks both paths element by element, e.g. parent "/lib" and child "/lib/x" give true, while
    // "/lib" itself or "/lib/." give false.
    auto p = parent.begin();
    auto c = child.begin();
    for (; p != parent.end(); ++p, ++c) {
        // A trailing "/" of the root reads as a "." element.
        if (*p == "." && std::next(p) == parent.end())
            break;
        if (c == child.end() || *p != *c)
            return false;
    }
    // The child needs at least one further element that is not "." or "..".
    return c != child.end() && *c != "." && *c != "..";
}

std::wstring belowSource(const std::wstring& root, const boost::shared_ptr<Subscription>& source,
                         const std::wstring& element)
{
    return files::toWide((files::toPath(getDownloadPath(root, source)) / files::toPath(element)).lexically_normal());
}

} // namespace

// A rooted path is returned unchanged, an empty one yields the folder itself, and anything else is
// joined below the folder.
std::wstring normalizePath(const std::wstring& folder, const std::wstring& path)
{
    const fs::path given = files::toPath(path);
    if (given.has_root_directory())
        return path;
    if (path.empty())
        return folder;
    return files::toWide(files::toPath(folder) / given);
}

// Only rooted paths are made relative; a relative path is already in stored form.
std::wstring denormalizePath(const std::wstring& folder, const std::wstring& path)
{
    if (!files::toPath(path).has_root_directory())
        return path;
    return utils::makeRelativePath(folder, path);
}

std::wstring normalizePath(NimbraCore* core, const std::wstring& path)
{
    // With no core there is no folder, so the path is returned as given.
    return core ? normalizePath(core->getFolder(), path) : path;
}

std::wstring denormalizePath(NimbraCore* core, const std::wstring& path)
{
    // Stored paths are mostly relative already: no need to ask for the folder.
    if (!core || !files::toPath(path).has_root_directory())
        return path;
    return denormalizePath(core->getFolder(), path);
}

std::wstring getDownloadPath(const std::wstring& root, const boost::shared_ptr<Subscription>& source)
{
    const std::string name = source ? folderNameOf(*source) : std::string();
    // The name goes through UTF-16 and back before legalPathForTitle cleans it for use as a folder
    // name.
    const std::string legal = legalPathForTitle(wstring_to_utf8(utf8_to_utf16(name)));
    const fs::path normalRoot = files::toPath(root).lexically_normal();
    fs::path folder = (files::toPath(root + L"/") / legal).lexically_normal();
    // A name the rules let through but that would leave the root or be the
    // root itself still gets a folder of its own below it.
    if (!isStrictlyBelow(normalRoot, folder))
        folder = (files::toPath(root + L"/") / ("_" + legal)).lexically_normal();
    return files::toWide(folder);
}

std::wstring getDownloadPathStory(const std::wstring& root, const boost::shared_ptr<Subscription>& source)
{
    return belowSource(root, source, L"story");
}

std::wstring getDownloadPathHighlights(const std::wstring& root, const boost::shared_ptr<Subscription>& source)
{
    return belowSource(root, source, L"highlights");
}

std::wstring getDownloadPathTaggedPosts(const std::wstring& root, const boost::shared_ptr<Subscription>& source)
{
    return belowSource(root, source, L"tagged");
}

std::wstring getDownloadThumbPath(const std::wstring& root, const boost::shared_ptr<Subscription>& source,
                                  const std::wstring& name)
{
    // Thumbnails sit in the source's folder as hidden-style files named ".thumb.<name>".
    return belowSource(root, source, L".thumb." + name);
}

// Suffix per subscription type: "_loc" for locations, "_tag" for tags, and empty for any other
// type.
const char* suffixByType(Subscription::Type type)
{
    switch (type) {
    case Subscription::Location:
        return "_loc";
    case Subscription::Tag:
        return "_tag";
    default:
        return "";
    }
}

} // namespace orvane::instagram2
