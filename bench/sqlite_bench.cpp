// 100,000 inserts of a post-like row inside one transaction: the wrapper's
// prepared statement (record bind, execute, reset) against the plain C API
// running the same prepared statement, so the ratio is the wrapper's own
// overhead (target 1.2 at most). Both databases must end up the same.

#include "orvane/SQLiteConnection.h"
#include "orvane/SQLiteStatement.h"
#include "orvane/SQLiteTransaction.h"
#include "support/bench_support.h"

#include <boost/filesystem.hpp>
#include <boost/fusion/include/adapt_adt.hpp>
#include <boost/uuid/uuid.hpp>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int rows = 100000;
const char* const schema =
    "CREATE TABLE posts(id BLOB PRIMARY KEY, title TEXT, likes INTEGER, caption TEXT, taken INTEGER)";

// Field order matches the schema's columns and the adaptation below; changing one without the
// others would send values to the wrong columns, which the digest check would catch.
struct Post {
    boost::uuids::uuid id{};
    std::string title;
    int likes = 0;
    std::string caption;
    std::int64_t taken = 0;
};

Post makePost(int n)
{
    Post post;
    // Bytes 0-3 of the id are n's four bytes each plus its index (mod 256), so the ids differ for
    // every n and the primary key never collides; later bytes repeat the pattern with larger
    // offsets. For n = 300 the first four bytes are 0x2C, 0x02, 0x02, 0x03.
    for (std::size_t i = 0; i < post.id.size(); ++i)
        post.id.data[i] = static_cast<std::uint8_t>((n >> (8 * (i % 4))) + i);
    post.title = "Sunset over the harbour, photo " + std::to_string(n);
    post.likes = n % 1000;
    post.caption = "A long caption written by the owner of the post, with #tags and @mentions, number "
                   + std::to_string(n);
    post.taken = 1600000000000LL + n * 1000LL;
    return post;
}

void check(int rc, sqlite3* db, const char* call)
{
    // Accepts DONE and ROW as well as OK, so one check serves open, exec, prepare and step;
    // anything else prints SQLite's message and ends the program.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", call, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void insertWithCApi(const std::string& path, const std::vector<Post>& posts)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "open");
    check(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), db, "schema");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO posts VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr), db, "prepare");
    for (const Post& post : posts) {
        // SQLITE_TRANSIENT makes SQLite copy each text and blob before the bind returns.
        sqlite3_bind_blob(insert, 1, post.id.data, int(post.id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, post.title.data(), int(post.title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, post.likes);
        sqlite3_bind_text(insert, 4, post.caption.data(), int(post.caption.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 5, post.taken);
        check(sqlite3_step(insert), db, "step");
        // Reset rewinds the statement so the next step inserts again; the bindings stay, but all
        // five are set anew for each row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// A digest of the table: rows, and sums over every column.
std::string tableDigest(const std::string& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* query = nullptr;
    // The last column sums the third id byte, which for these ids is 2 or 3 depending on n, so a
    // blob bound wrongly changes the digest.
    check(sqlite3_prepare_v2(db,
                             "SELECT count(*), sum(likes), sum(taken), sum(length(title)), sum(length(caption)),"
                             " sum(unicode(substr(id, 3, 1))) FROM posts",
                             -1, &query, nullptr),
          db, "prepare");
    check(sqlite3_step(query), db, "step");
    std::string digest;
    // All six values are read as 64-bit integers and joined with spaces, so the digest compares as
    // one string.
    for (int column = 0; column < sqlite3_column_count(query); ++column)
        digest += std::to_string(sqlite3_column_int64(query, column)) + " ";
    sqlite3_finalize(query);
    sqlite3_close(db);
    return digest;
}

} // namespace

// Presents Post as five members in the schema's column order, which is what lets insert->bind take
// a whole Post.
BOOST_FUSION_ADAPT_ADT(
    Post,
    (boost::uuids::uuid, boost::uuids::uuid, obj.id, obj.id = val)
    (std::string, std::string, obj.title, obj.title = val)
    (int, int, obj.likes, obj.likes = val)
    (std::string, std::string, obj.caption, obj.caption = val)
    (std::int64_t, std::int64_t, obj.taken, obj.taken = val))

int main()
{
    namespace fs = boost::filesystem;
    using namespace orvane::sqlite;

    const fs::path folder = fs::temp_directory_path() / fs::unique_path("sqlite-bench-%%%%%%%%");
    fs::create_directories(folder);

    // Rows are built once before timing, so neither side pays for making them.
    std::vector<Post> posts;
    posts.reserve(rows);
    for (int n = 0; n < rows; ++n)
        posts.push_back(makePost(n));

    const std::string oursPath = (folder / "ours.db").string();
    const std::string peerPath = (folder / "peer.db").string();
    const auto timings = framory::bench::bestOfAlternating(
        [&] {
            // Each run starts from a new file; CREATE TABLE would fail on the table the previous
            // round left.
            fs::remove(oursPath);
            ConnectionPtr db = Connection::open(oursPath, open_readwrite | open_create);
            Connection::LockType lock(*db);
            db->execute(lock, schema);
            TransactionPtr transaction = db->transaction(lock);
            StatementPtr insert = db->statement(lock, "INSERT INTO posts VALUES(?, ?, ?, ?, ?)");
            for (const Post& post : posts) {
                insert->bind(lock, post);
                insert->execute(lock);
                insert->reset(lock);
            }
            // Drops the statement handle before the commit, as the C side finalizes before COMMIT,
            // so both take the same steps.
            insert.reset();
            transaction->commit(lock);
        },
        [&] {
            fs::remove(peerPath);
            insertWithCApi(peerPath, posts);
        });
    // Compares counts and sums rather than file bytes, so the two databases need only hold the
    // same values.
    framory::bench::requireSame("table", tableDigest(oursPath), tableDigest(peerPath));

    fs::remove_all(folder);
    framory::bench::report("sqlite", timings.ours, timings.peer);
    return 0;
}
