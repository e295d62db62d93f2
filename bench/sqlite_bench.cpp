// 100,000 inserts of a post-like row inside one transaction: the wrapper's
// prepared statement (record bind, execute, reset) against the sqlite3 CLI
// running the same inserts as SQL text from a file.

#include "orvane/SQLiteConnection.h"
#include "orvane/SQLiteStatement.h"
#include "orvane/SQLiteTransaction.h"
#include "support/bench_support.h"

#include <boost/filesystem.hpp>
#include <boost/fusion/include/adapt_adt.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

const int rows = 100000;
const char* const schema =
    "CREATE TABLE posts(id BLOB PRIMARY KEY, title TEXT, likes INTEGER, caption TEXT, taken INTEGER)";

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
    for (std::size_t i = 0; i < post.id.size(); ++i)
        post.id.data[i] = static_cast<std::uint8_t>((n >> (8 * (i % 4))) + i);
    post.title = "Sunset over the harbour, photo " + std::to_string(n);
    post.likes = n % 1000;
    post.caption = "A long caption written by the owner of the post, with #tags and @mentions, number "
                   + std::to_string(n);
    post.taken = 1600000000000LL + n * 1000LL;
    return post;
}

std::string sqlText(const std::string& text)
{
    return "'" + text + "'";   // the texts above hold no quote
}

std::string insertSql(const Post& post)
{
    std::ostringstream sql;
    sql << "INSERT INTO posts VALUES(x'";
    for (std::uint8_t byte : post.id)
        sql << std::hex << std::setw(2) << std::setfill('0') << int(byte);
    sql << std::dec << "', " << sqlText(post.title) << ", " << post.likes << ", " << sqlText(post.caption)
        << ", " << post.taken << ");\n";
    return sql.str();
}

} // namespace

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

    const std::string script = (folder / "inserts.sql").string();
    {
        std::ofstream out(script);
        out << schema << ";\nBEGIN;\n";
        for (int n = 0; n < rows; ++n)
            out << insertSql(makePost(n));
        out << "COMMIT;\n";
    }
    std::vector<Post> posts;
    posts.reserve(rows);
    for (int n = 0; n < rows; ++n)
        posts.push_back(makePost(n));

    const double ours = framory::bench::timeSeconds([&] {
        ConnectionPtr db = Connection::open((folder / "ours.db").string(), open_readwrite | open_create);
        Connection::LockType lock(*db);
        db->execute(lock, schema);
        TransactionPtr transaction = db->transaction(lock);
        StatementPtr insert = db->statement(lock, "INSERT INTO posts VALUES(?, ?, ?, ?, ?)");
        for (const Post& post : posts) {
            insert->bind(lock, post);
            insert->execute(lock);
            insert->reset(lock);
        }
        insert.reset();
        transaction->commit(lock);
    });
    const double peer = framory::bench::timePeer("sqlite3 " + (folder / "peer.db").string() + " < " + script);

    fs::remove_all(folder);
    framory::bench::report("sqlite", ours, peer);
    return 0;
}
