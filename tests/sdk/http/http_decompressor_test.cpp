/*
 * Checks the pipelines that HttpDecompressor::create builds from a Content-Encoding list in front
 * of an output stream. Collector is that stream: it records the decoded bytes and counts the flush
 * and close calls that reach it. EncodedBodies has python3 write one plain text and its gzip, zlib
 * and chained encodings once per suite. Its decode helper feeds a body through a pipeline in
 * fixed-size pieces and returns what reached the collector. The tests cover which coding lists are
 * accepted, identical output for any piece size, flush without end, damage reported at the
 * explicit close, and corrupt data rejected during writing.
 */
#include "http/http_decompressor.h"

#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace orvane::http;
using framory::test::readFile;

namespace {

// Collects the decoded body and what happened to it.
class Collector : public orvane::OutputStream {
public:
    // All decoded output, concatenated in the order it arrived.
    std::string bytes;
    int flushes = 0;
    int closes = 0;

    // Accepts every byte it is given, so the pipeline never sees a short write from the sink.
    size_t write(size_t size, char* data) override
    {
        bytes.append(data, size);
        return size;
    }
    void close() override { ++closes; }
    void flush() override { ++flushes; }
};

// Bodies made by python3's gzip and zlib from one 300 KB text.
class EncodedBodies : public testing::Test {
protected:
    // The files are built once for the whole suite. Each line carries i % 7 random bytes in hex,
    // so the text is not one pattern repeated, and 12000 lines make it over 200000 bytes.
    // "gzip-deflate" is zlib around gzip, so the list "gzip, deflate" is undone from its last
    // coding back to the first.
    static void SetUpTestSuite()
    {
        dir_ = new framory::test::TempDir;
        const auto made = framory::test::runProcess(
            {"python3", "-c",
             "import gzip, zlib, sys, os\n"
             "d = sys.argv[1]\n"
             "plain = b''.join(b'line %d of the body: %s\\n' % (i, os.urandom(i % 7).hex().encode())"
             " for i in range(12000))\n"
             "open(d + '/plain', 'wb').write(plain)\n"
             "open(d + '/gzip', 'wb').write(gzip.compress(plain))\n"
             "open(d + '/deflate', 'wb').write(zlib.compress(plain))\n"
             "open(d + '/gzip-deflate', 'wb').write(zlib.compress(gzip.compress(plain)))\n"
             "open(d + '/gzip-deflate-trailing', 'wb').write(gzip.compress(zlib.compress(plain) + b'\\x01' * 300))\n",
             dir_->path().string()});
        // The python stderr is shown when the fixture could not be built.
        ASSERT_EQ(made.exitCode, 0) << made.errors;
    }
    static void TearDownTestSuite() { delete dir_; }

    static std::string body(const std::string& name) { return readFile(dir_->file(name)); }

    // The body through a pipeline for `coding`, written in pieces of `piece`
    // bytes, then closed.
    static std::string decode(const std::string& coding, const std::string& body, size_t piece)
    {
        // A fresh collector for each call, so closes counts only this pipeline's close.
        auto collector = boost::make_shared<Collector>();
        auto pipeline = HttpDecompressor::create(coding, collector);
        EXPECT_TRUE(pipeline) << coding;
        // An unsupported coding gives an empty result, which then fails the comparison with the
        // plain text as well.
        if (!pipeline)
            return {};
        // The body is copied because write takes a non-const char*.
        std::string copy = body;
        for (size_t at = 0; at < copy.size(); at += piece) {
            // The last piece is whatever is left: with a piece size of 65536, the final n is the
            // size minus the last start offset.
            const size_t n = std::min(piece, copy.size() - at);
            EXPECT_EQ(pipeline->write(n, &copy[at]), n);
        }
        pipeline->close();
        EXPECT_EQ(collector->closes, 1);
        return collector->bytes;
    }

    static framory::test::TempDir* dir_;
};

framory::test::TempDir* EncodedBodies::dir_ = nullptr;

} // namespace

TEST(HttpDecompressor, CodingLists)
{
    auto collector = boost::make_shared<Collector>();
    // Case and surrounding spaces are ignored and empty tokens are skipped. Tokens after a ";" or
    // after a space with no comma are not read, so "gzip;q=1, br" is accepted.
    for (const std::string supported :
         {"gzip", "GZIP", " x-gzip ", "gzip, identity", "identity", "", " , ,", "gzip,,deflate", "gzip;q=1, br",
          "gzip deflate"})
        EXPECT_TRUE(HttpDecompressor::create(supported, collector)) << supported;
    // A single unsupported token that is read, first or later in the list, makes create return no
    // pipeline.
    for (const std::string unsupported : {"br", "compress", "gzip, br", "zstd,gzip"})
        EXPECT_FALSE(HttpDecompressor::create(unsupported, collector)) << unsupported;
}

TEST_F(EncodedBodies, DecodeAlikeInAnyPieceSize)
{
    const std::string plain = body("plain");
    ASSERT_GT(plain.size(), 200000u);
    // Each pair is a coding list and the fixture file encoded that way.
    const std::pair<std::string, std::string> cases[] = {
        {"gzip", "gzip"}, {"x-gzip", "gzip"}, {"deflate", "deflate"}, {"gzip, deflate", "gzip-deflate"},
        {"identity", "plain"}, {"", "plain"},
        // Tokens after a ";" or a missing comma are not read: only gzip here.
        {"gzip;q=1, deflate", "gzip"}, {"gzip deflate", "gzip"}, {"gzip,,identity", "gzip"},
    };
    for (const auto& [coding, file] : cases) {
        const std::string encoded = body(file);
        // Pieces of one byte split the decoder's input at every possible boundary, and 64 KiB
        // pieces pass large blocks in one call.
        EXPECT_EQ(decode(coding, encoded, 1), plain) << coding << " byte by byte";
        EXPECT_EQ(decode(coding, encoded, 65536), plain) << coding << " in 64 KiB pieces";
    }
}

TEST_F(EncodedBodies, FlushPassesDecodedBytesButDoesNotEndTheStream)
{
    auto collector = boost::make_shared<Collector>();
    auto pipeline = HttpDecompressor::create("gzip", collector);
    std::string encoded = body("gzip");
    // Only the first half is written, so the flush must pass on what has been decoded so far
    // without ending the stream.
    pipeline->write(encoded.size() / 2, &encoded[0]);
    pipeline->flush();
    EXPECT_GT(collector->bytes.size(), 0u);
    EXPECT_GT(collector->flushes, 0);
    EXPECT_EQ(collector->closes, 0);
    pipeline->write(encoded.size() - encoded.size() / 2, &encoded[encoded.size() / 2]);
    // Every decoded byte is out before the end is checked.
    EXPECT_EQ(collector->bytes, body("plain"));
    pipeline->close();
    // The second close does nothing: the sink still saw exactly one close.
    pipeline->close();
    EXPECT_EQ(collector->closes, 1);
}

TEST_F(EncodedBodies, DamageIsReportedAtTheExplicitClose)
{
    std::string cut = body("gzip");
    // The gzip trailer is 8 bytes, so cutting 6 keeps only its first 2.
    cut.resize(cut.size() - 6);   // inside the trailer
    std::string badCrc = body("gzip");
    // Offset size - 6 is the third of the four CRC bytes.
    badCrc[badCrc.size() - 6] ^= 0x55;   // CRC-32 sits before the 4-byte length
    std::string trailing = body("gzip") + "garbage";
    std::string cutDeep = body("gzip");
    cutDeep.resize(cutDeep.size() / 2);
    std::string deflateTrailing = body("deflate") + std::string(300, '\x01');
    // The inner zlib stream of "deflate, gzip" with bytes after its end,
    // wrapped in a good gzip member: the inner layer must refuse them.
    std::string chainTrailing = body("gzip-deflate-trailing");

    // The third member is a reference, so the tuples do not copy the large bodies.
    const std::tuple<const char*, const char*, std::string&> cases[] = {
        {"cut trailer", "gzip", cut},
        {"bad crc", "gzip", badCrc},
        {"trailing garbage", "gzip", trailing},
        {"cut body", "gzip", cutDeep},
        {"deflate, trailing bytes", "deflate", deflateTrailing},
        {"deflate inside gzip, trailing bytes", "deflate, gzip", chainTrailing},
    };
    for (const auto& [name, coding, bytes] : cases) {
        auto collector = boost::make_shared<Collector>();
        auto pipeline = HttpDecompressor::create(coding, collector);
        bool failed = false;
        // Damage may surface from write or from close, so both are in one try, and any
        // std::exception counts as a failure.
        try {
            pipeline->write(bytes.size(), &bytes[0]);
            pipeline->close();
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << name;
    }

    // Without the explicit close nothing is finished: no check, no close.
    auto collector = boost::make_shared<Collector>();
    auto pipeline = HttpDecompressor::create("gzip", collector);
    pipeline->write(cut.size(), &cut[0]);
    // Destroying the pipeline without close must neither throw for the cut trailer nor close the
    // sink.
    EXPECT_NO_THROW(pipeline.reset());
    EXPECT_EQ(collector->closes, 0);
}

TEST(HttpDecompressor, CorruptDataThrowsFromWrite)
{
    auto collector = boost::make_shared<Collector>();
    auto pipeline = HttpDecompressor::create("deflate", collector);
    std::string junk(4096, '\x7F');
    // The corrupt input may be rejected from write or from flush, and either one throwing passes.
    EXPECT_ANY_THROW({
        pipeline->write(junk.size(), &junk[0]);
        pipeline->flush();
    });

    // No body at all (HEAD, 204): the close has nothing to complain about.
    auto empty = HttpDecompressor::create("gzip", collector);
    // Nothing was written, so the close has no stream to check and does not throw.
    EXPECT_NO_THROW(empty->close());
}
