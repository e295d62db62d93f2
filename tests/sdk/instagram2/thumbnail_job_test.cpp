// The thumbnail job against the fake service: a JFIF picture scaled to a
// baseline JPEG of 300 pixels, every other answer kept byte for byte, and
// the failures that leave no picture. Pictures come from cjpeg, checked
// with exiftool and djpeg.
#include "orvane/instagram2/download_thumbnail_async.h"

#include "fetch_job_fixture.h"
#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

using namespace orvane::instagram2;
using namespace framory::test;
using Bytes = DownloadThumbnailAsync::Bytes;

namespace {

// Creates pictures with cjpeg in a temporary folder, serves one answer at cdn.svc.test and runs
// the thumbnail job until its callback arrives.
class ThumbnailJobOnTheWire : public FetchJobOnTheWire {
protected:
    // A JFIF JPEG of one colour made by cjpeg.
    std::string jpeg(const std::string& name, int width, int height)
    {
        // The PPM header is followed by width times height pixels of three 0x80 bytes each. The
        // product is computed in size_t.
        const std::string ppm = pictures_.file(name + ".ppm");
        writeFile(ppm, "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
                           std::string(std::size_t(width) * height * 3, '\x80'));
        const std::string path = pictures_.file(name);
        // A failing cjpeg fails the test and prints its errors, but the path is returned all the
        // same.
        const auto made = runProcess({"cjpeg", "-quality", "90", "-outfile", path, ppm});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
        return path;
    }
    // The routes are replaced on each call, so only this answer is served. The job fills result,
    // and Done checks that the callback runs exactly once on the working pool.
    Bytes fetch(const FakeAnswer& answer, const std::string& url = "https://cdn.svc.test/pic.jpg",
                const boost::shared_ptr<orvane::Controller::Impl>& controller = nullptr)
    {
        fake_.setRoutes({route("/pic.jpg", {answer}, "cdn.svc.test")});
        Bytes result;
        Done done(*this);
        DownloadThumbnailAsync::create(core_, controller, url, result, done.function())->start();
        done.expectOnceOnTheWorkingPool();
        return result;
    }
    static FakeAnswer file(const std::string& path)
    {
        // The body is empty here; the served content comes from the file at path.
        FakeAnswer answer = FakeAnswer::ok("", "image/jpeg");
        answer.bodyFile = path;
        return answer;
    }
    // An empty Bytes gives "", so a missing result compares the same as an empty body.
    static std::string text(const Bytes& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : ""; }

    TempDir pictures_;
};

} // namespace

TEST_F(ThumbnailJobOnTheWire, ScalesAJfifPictureToABaselineJpeg)
{
    // exiftool's -s3 option prints the three values one per line.
    const Bytes scaled = fetch(file(jpeg("large.jpg", 1080, 1350)));
    ASSERT_TRUE(scaled);
    const std::string path = pictures_.file("thumbnail.jpg");
    writeFile(path, text(scaled));
    const auto tags = runProcess({"exiftool", "-s3", "-ImageWidth", "-ImageHeight", "-EncodingProcess", path});
    // 1080 x 300 / 1350 = 240 exactly.
    EXPECT_EQ(tags.output, "240\n300\nBaseline DCT, Huffman coding\n");
    // djpeg decoding the result without error shows it is a readable JPEG.
    EXPECT_EQ(runProcess({"djpeg", "-outfile", "/dev/null", path}).exitCode, 0);
}

TEST_F(ThumbnailJobOnTheWire, KeepsEveryOtherPictureAsDownloaded)
{
    const std::string jfif = readFile(jpeg("small.jpg", 64, 64));
    // Only the signature decides: a PNG is never decoded.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(40, '\x01');
    // An Exif block (APP1) before the JFIF one.
    const std::string exifFirst = std::string("\xFF\xD8\xFF\xE1\x00\x08Exif\x00\x00", 12) + jfif.substr(2);
    // The first three bodies are returned unchanged with no log line. A JFIF header followed by
    // garbage is decoded, the decode fails, one error is logged and the original bytes are
    // returned.
    const struct {
        const char* what;
        std::string body;
        bool logged;
    } cases[] = {
        {"four bytes", std::string("\xFF\xD8\xFF\xE0", 4), false},
        {"Exif first", exifFirst, false},
        {"PNG", png, false},
        {"JFIF and garbage", jfif.substr(0, 20) + std::string(200, '\x5A'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = pictures_.file("body.bin");
        writeFile(path, c.body);
        // The library's log accumulates across cases, so each case compares the count after its
        // fetch with the count before it.
        const int before = library_.logged(2, "", "[DownloadThumbnailAsync] unexpected error: ");
        EXPECT_EQ(text(fetch(file(path))), c.body);
        EXPECT_EQ(library_.logged(2, "", "[DownloadThumbnailAsync] unexpected error: ") - before, c.logged ? 1 : 0);
    }
}

TEST_F(ThumbnailJobOnTheWire, FailuresLeaveNoPicture)
{
    // A 404 answer and an empty 200 answer both leave no bytes.
    EXPECT_FALSE(fetch(FakeAnswer::withStatus(404, "not here")));
    EXPECT_FALSE(fetch(FakeAnswer::ok("")));

    // The fake holds this answer until it is released. The controller is cancelled after the
    // request arrives and before the answer goes out. The result stays empty, but the callback
    // still runs once.
    FakeAnswer held = FakeAnswer::ok("picture", "image/jpeg");
    held.hold = "thumbnail";
    const auto controller = orvane::Controller::createImpl();
    fake_.setRoutes({route("/pic.jpg", {held}, "cdn.svc.test")});
    Bytes result;
    Done done(*this);
    DownloadThumbnailAsync::create(core_, controller, "https://cdn.svc.test/pic.jpg", result, done.function())->start();
    fake_.waitForRequests(1);
    controller->cancel();
    fake_.release("thumbnail");
    done.expectOnceOnTheWorkingPool();
    EXPECT_FALSE(result);

    // Only web addresses are fetched.
    fake_.setRoutes({});
    // With no routes at all, the file address completes once, with no result, and no request
    // reaches the fake.
    Bytes local;
    Done localDone(*this);
    DownloadThumbnailAsync::create(core_, nullptr, "file:///etc/passwd", local, localDone.function())->start();
    localDone.expectOnceOnTheWorkingPool();
    EXPECT_FALSE(local);
    EXPECT_TRUE(fake_.requests().empty());
}
