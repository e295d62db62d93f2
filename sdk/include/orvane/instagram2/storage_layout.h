#pragma once
// Where the photo library keeps a source's files below its root folder, and
// the relative form in which the library database stores paths. Lexical
// only: nothing here touches the disk.
//
//   root/<source>/               posts and the profile picture
//   root/<source>/story|highlights|tagged
//   root/<source>/.thumb.<database name>/
//
//     getDownloadPath(L"/lib", source);            // L"/lib/#sunset"
//     denormalizePath(L"/lib", L"/lib/a/b.jpg");   // L"a/b.jpg"

#include "orvane/instagram2/subscription.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::instagram2 {

class NimbraCore;

// `path` when absolute, else `folder` joined with it.
std::wstring normalizePath(const std::wstring& folder, const std::wstring& path);
// An absolute `path` relative to `folder` (".." steps when outside); a
// relative one unchanged.
std::wstring denormalizePath(const std::wstring& folder, const std::wstring& path);
// The same against the core's root folder; `path` unchanged without a core.
std::wstring normalizePath(NimbraCore* core, const std::wstring& path);
std::wstring denormalizePath(NimbraCore* core, const std::wstring& path);

// The source's folder: one element below `root`, named after the source;
// a name that would not stay strictly below the root gets a leading "_".
std::wstring getDownloadPath(const std::wstring& root, const boost::shared_ptr<Subscription>& source);
std::wstring getDownloadPathStory(const std::wstring& root, const boost::shared_ptr<Subscription>& source);
std::wstring getDownloadPathHighlights(const std::wstring& root, const boost::shared_ptr<Subscription>& source);
std::wstring getDownloadPathTaggedPosts(const std::wstring& root, const boost::shared_ptr<Subscription>& source);
// The source's thumbnail folder ".thumb." + `name` (the database name).
std::wstring getDownloadThumbPath(const std::wstring& root, const boost::shared_ptr<Subscription>& source,
                                  const std::wstring& name);

// "_loc", "_tag" or "" by type; no folder or file name carries it.
const char* suffixByType(Subscription::Type type);

} // namespace orvane::instagram2
