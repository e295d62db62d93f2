#pragma once
// The SDK's flags for opening a database. SQLiteAPI::open maps them onto
// SQLite's own flags and rejects contradictions and unknown bits.

namespace orvane::sqlite {

enum OpenFlags : int {
    open_nomutex = 0x01,
    open_sharedcache = 0x04,
    open_privatecache = 0x08,
    open_readonly = 0x10,
    open_readwrite = 0x20,
    open_create = 0x40,
};

} // namespace orvane::sqlite
