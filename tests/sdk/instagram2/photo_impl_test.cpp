// A library photo: thumbnail cache and file, stored paths, media kinds,
// EXIF tagging and the file time.
#include "orvane/instagram2/photo_impl.h"

#include "library_fixture.h"
#include "support/run_process.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvane::instagram2;
using namespace framory::test;
using orvane::instagram::InstagramElementDescription;
namespace fs = boost::filesystem;

namespace {

using Bytes = PhotoImpl::Bytes;

// Copies the characters into a new shared buffer of the photo's byte type.
boost::shared_ptr<Bytes> bytes(const std::string& text)
{
    return boost::make_shared<Bytes>(text.begin(), text.end());
}

std::string text(const boost::shared_ptr<Bytes>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

std::wstring wide(const std::string& path)
{
    return fs::path(path).wstring();
}

class Photos : public ::testing::Test {
protected:
    // The thumbnail path is always thumbs/a.jpg, so cases vary only the post, the starting
    // thumbnail bytes and the media file.
    boost::shared_ptr<PhotoImpl> photo(const InstagramElementDescription& post = {},
                                       const boost::shared_ptr<Bytes>& thumbnail = {}, const std::wstring& file = L"a.jpg")
    {
        return PhotoImpl::create(core_, nullptr, post, thumbnail, L"thumbs/a.jpg", file);
    }

    LibraryFixture library_;
    // Declared after library_ because members initialise in declaration order, and makeCore needs
    // the fixture to exist.
    boost::shared_ptr<NimbraCore> core_ = library_.makeCore();
};

} // namespace

TEST_F(Photos, EveryThumbnailHandOutReadsTheFileAgain)
{
    // The comma expression creates the thumbs folder before writeFile gets the file path.
    writeFile((fs::create_directories(library_.file("thumbs")), library_.file("thumbs/a.jpg")), "thumb");
    const auto p = photo();
    boost::shared_ptr<Bytes> out;
    p->getThumbnail(out);
    EXPECT_EQ(text(out), "thumb");
    // The file is removed after the first read. The second call then gives back null, which shows
    // that getThumbnail reads the file each time instead of caching it.
    fs::remove(library_.file("thumbs/a.jpg"));
    p->getThumbnail(out);
    EXPECT_EQ(out, nullptr) << "read again, and the file is gone";

    // A fresh photo loads from the now-missing file. It caches nothing, so saveThumb has nothing
    // to write and returns false.
    const auto missing = photo();
    missing->loadThumb();
    EXPECT_FALSE(missing->saveThumb()) << "a missing file leaves nothing cached";
}

TEST_F(Photos, SaveThumbWritesOnceAndKeepsTheBytesWhenItCannot)
{
    // An empty buffer counts as no buffer: saveThumb returns false and no file appears.
    EXPECT_FALSE(photo({}, bytes(""))->saveThumb());
    EXPECT_FALSE(fs::exists(library_.file("thumbs/a.jpg"))) << "an empty buffer creates nothing";

    // A directory at the thumbnail path makes the first write fail. Once it is removed, the next
    // save succeeds, which shows that a failed save keeps the bytes.
    fs::create_directories(library_.file("thumbs/a.jpg"));   // a folder in the way
    const auto p = photo({}, bytes("jpeg bytes"));
    EXPECT_FALSE(p->saveThumb());
    fs::remove(library_.file("thumbs/a.jpg"));
    EXPECT_TRUE(p->saveThumb()) << "the bytes were kept";
    EXPECT_EQ(readFile(library_.file("thumbs/a.jpg")), "jpeg bytes");
    // After one successful write the bytes are released, so a second save has nothing to write.
    EXPECT_FALSE(p->saveThumb()) << "written once, then dropped";
}

// A file inside the library is stored relative to the library folder. fileName, thumbnailFileName
// and folderPath join the stored form back onto that root.
TEST_F(Photos, PathsAreStoredRelativeToTheLibraryAndGivenBackAbsolute)
{
    const std::string root = fs::path(library_.folder).string();
    const auto inside = photo({}, {}, wide(root + "/jane/x.jpg"));
    EXPECT_EQ(fs::path(inside->fileNameRelative()).string(), "jane/x.jpg");
    EXPECT_EQ(fs::path(inside->fileName()).string(), root + "/jane/x.jpg");
    EXPECT_EQ(fs::path(inside->thumbnailFileName()).string(), root + "/thumbs/a.jpg");
    EXPECT_EQ(fs::path(inside->folderPath()).string(), root);

    // A file outside the library is stored with '..' steps. A path that is already relative is
    // kept as given.
    const auto outside = photo({}, {}, wide(library_.temp.file("elsewhere.jpg")));
    EXPECT_EQ(fs::path(outside->fileNameRelative()).string(), "../elsewhere.jpg");
    EXPECT_EQ(fs::path(photo({}, {}, L"rel/y.jpg")->fileNameRelative()).string(), "rel/y.jpg");

    // With the core released there is no root to join. fileName then returns the stored relative
    // form, and folderPath returns an empty string.
    core_.reset();
    EXPECT_EQ(fs::path(inside->fileName()).string(), "jane/x.jpg") << "the stored form once the core is gone";
    EXPECT_EQ(inside->folderPath(), L"");
}

TEST_F(Photos, MediaKindsAndTheDownloadAddress)
{
    // Every post shares one display address, and only the requested flags are set, so the other
    // flags keep their defaults.
    const auto post = [](bool video, bool story, bool highlight, bool tagged, const std::string& videoUrl) {
        InstagramElementDescription p;
        p.displayUrl = "https://cdn/d.jpg";
        p.videoUrl = videoUrl;
        if (video)
            p.isVideo = true;
        if (story)
            p.isStory = true;
        if (highlight)
            p.isHighlight = true;
        if (tagged)
            p.isTaggedPost = true;
        return p;
    };
    const struct {
        InstagramElementDescription post;
        // One letter per check, in the order given, with '.' where the check is false. A story
        // video counts only as a story, and a post flagged as both story and highlight matches no
        // kind.
        std::string kinds;   // photo video story highlights tagged
        std::string url;
    } cases[] = {
        {post(false, false, false, false, ""), "P....", "https://cdn/d.jpg"},
        {post(true, false, false, false, ""), ".V...", "https://cdn/d.jpg"},
        {post(true, false, false, false, "https://cdn/v.mp4"), ".V...", "https://cdn/v.mp4"},
        {post(true, true, false, false, "https://cdn/v.mp4"), "..S..", "https://cdn/v.mp4"},
        {post(false, false, true, false, ""), "...H.", "https://cdn/d.jpg"},
        {post(false, false, false, true, ""), "....T", "https://cdn/d.jpg"},
        {post(false, true, true, false, ""), ".....", "https://cdn/d.jpg"},
    };
    for (const auto& c : cases) {
        const std::string kinds = std::string(PhotoHelper::isPhoto(c.post) ? "P" : ".") +
                                  (PhotoHelper::isVideo(c.post) ? "V" : ".") +
                                  (PhotoHelper::isStory(c.post) ? "S" : ".") +
                                  (PhotoHelper::isHighlights(c.post) ? "H" : ".") +
                                  (PhotoHelper::isTaggedPost(c.post) ? "T" : ".");
        EXPECT_EQ(kinds, c.kinds) << c.url;
        // A video post with a video address downloads from it. A video without one falls back to
        // the display address.
        EXPECT_EQ(photo(c.post)->mediaUrl(), c.url) << c.kinds;
    }
}

namespace {

// A 16x8 JPEG made by cjpeg.
std::string makeJpeg(const std::string& folder)
{
    // A binary PPM header for 16 by 8 pixels, followed by three channel bytes per pixel derived
    // from the index, so the image is not uniform.
    std::string ppm = "P6\n16 8\n255\n";
    for (int i = 0; i < 16 * 8; ++i)
        ppm += std::string{char(i * 2), char(255 - i), char(i * 7)};
    writeFile(folder + "/in.ppm", ppm);
    const std::string jpeg = folder + "/photo.jpg";
    // cjpeg must be on the PATH, and its errors are shown if it exits non-zero. The PPM is removed
    // so that only the JPEG stays in the folder, which the later listing checks depend on.
    const ProcessResult made = runProcess({"cjpeg", "-outfile", jpeg, folder + "/in.ppm"});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    fs::remove(folder + "/in.ppm");
    return jpeg;
}

nlohmann::json exifOf(const std::string& path)
{
    // exiftool -j prints a JSON array with one object per file. The first object holds the six
    // tags asked for.
    const ProcessResult read = runProcess({"exiftool", "-j", "-UserComment", "-XPComment", "-Artist", "-XPAuthor",
                                           "-XPKeywords", "-ImageDescription", path});
    EXPECT_EQ(read.exitCode, 0) << read.errors;
    return nlohmann::json::parse(read.output)[0];
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting makes the listing comparable to a fixed vector whatever order the directory returns.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(Photos, UpdateExifTagsTheJpegLosslesslyThroughACopy)
{
    const std::string folder = library_.file("jane");
    fs::create_directories(folder);
    const std::string jpeg = makeJpeg(folder);
    // The decoded pixels are captured before tagging so the test can show that only metadata
    // changed.
    const std::string pixels = runProcess({"djpeg", "-ppm", jpeg}).output;

    InstagramElementDescription post;
    post.caption = "Café ☀ #sun #sea";
    post.ownerUsername = "jane.doe";
    post.permalink = "https://www.svc.test/p/ABC/";
    post.takenAt = 1600000000;
    const auto p = photo(post, {}, wide(jpeg));
    p->updateExif();
    p->updateWriteTime();

    const nlohmann::json tags = exifOf(jpeg);
    EXPECT_EQ(tags.value("UserComment", ""), post.caption);
    EXPECT_EQ(tags.value("XPComment", ""), post.caption);
    EXPECT_EQ(tags.value("Artist", ""), "jane.doe");
    EXPECT_EQ(tags.value("XPAuthor", ""), "jane.doe");
    // The keywords are the caption's hashtags without '#', joined by ';'.
    EXPECT_EQ(tags.value("XPKeywords", ""), "sun;sea");
    EXPECT_EQ(tags.value("ImageDescription", ""), post.permalink);
    EXPECT_EQ(runProcess({"djpeg", "-ppm", jpeg}).output, pixels) << "the pixels are unchanged";
    // updateWriteTime set the file time to the post's takenAt.
    EXPECT_EQ(fs::last_write_time(jpeg), 1600000000);
    // Only the photo remains, so any working copy made while tagging was removed.
    EXPECT_EQ(entries(folder), std::vector<std::string>{"photo.jpg"}) << "no temporary file remains";

    post.caption = "no tags here";
    post.takenAt.reset();
    const auto untagged = photo(post, {}, wide(jpeg));
    untagged->updateExif();
    // The time is set to 1000 first, so a value still at 1000 shows that a post without takenAt
    // leaves the file time alone.
    fs::last_write_time(jpeg, 1000);
    untagged->updateWriteTime();
    // A caption with no hashtags still writes XPKeywords, as an empty value rather than a missing
    // tag.
    EXPECT_TRUE(exifOf(jpeg).contains("XPKeywords")) << "written also when empty";
    EXPECT_EQ(exifOf(jpeg).value("XPKeywords", "?"), "");
    EXPECT_EQ(fs::last_write_time(jpeg), 1000) << "no post time leaves the file time";
}

TEST_F(Photos, UpdateExifLeavesFilesItCannotTagByteForByte)
{
    const std::string folder = library_.file("jane");
    fs::create_directories(folder);
    // Three inputs that must come through unchanged: a JPEG cut at half its length, an MP4 clip,
    // and a valid JPEG whose post is flagged as a video.
    const std::string jpeg = makeJpeg(folder);
    const std::string whole = readFile(jpeg);
    writeFile(folder + "/truncated.jpg", whole.substr(0, whole.size() / 2));
    // lavfi synthesises a short solid-colour clip, so no input file is needed. The test stops here
    // if ffmpeg fails.
    const ProcessResult video = runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.2",
                                            "-y", folder + "/clip.mp4"});
    ASSERT_EQ(video.exitCode, 0) << video.errors;

    for (const std::string name : {"truncated.jpg", "clip.mp4"}) {
        const std::string path = folder + "/" + name;
        const std::string before = readFile(path);
        InstagramElementDescription post;
        post.caption = "#tag";
        photo(post, {}, wide(path))->updateExif();
        EXPECT_EQ(readFile(path), before) << name;
    }
    InstagramElementDescription video_post;
    video_post.isVideo = true;
    photo(video_post, {}, wide(jpeg))->updateExif();
    EXPECT_EQ(readFile(jpeg), whole) << "a video is never touched";
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"clip.mp4", "photo.jpg", "truncated.jpg"}));
    // Across the three calls, exactly two level 2 entries from PhotoImpl starting with
    // 'updateExif: ' are expected. The full log is printed on a mismatch.
    EXPECT_EQ(library_.logged(2, "PhotoImpl", "updateExif: "), 2) << library_.logText();
}
