#pragma once
// JPEG fixtures made at test time with the real tools (cjpeg, exiftool,
// wrjpgcom), and an independent reader of a file's marker segments.

#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace framory::test {

// Runs a peer that must succeed and returns what it printed.
inline std::string peer(const std::vector<std::string>& argv)
{
    const ProcessResult result = runProcess(argv);
    EXPECT_EQ(result.exitCode, 0) << argv.front() << ": " << result.errors;
    return result.output;
}

// A colour pattern with some noise, compressed by cjpeg with `options`.
inline std::string makeJpeg(const TempDir& dir, const std::string& name, std::vector<std::string> options = {},
                            int width = 48, int height = 32)
{
    std::string ppm = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ppm += {char(x * 5), char(y * 7), char((x * y * 31) % 251)};
    writeFile(dir.file("source.ppm"), ppm);
    const std::string path = dir.file(name);
    std::vector<std::string> argv{"cjpeg", "-quality", "85"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-outfile", path, dir.file("source.ppm")});
    peer(argv);
    return path;
}

// A minimal ICC profile: the 128-byte header with the 'acsp' signature and an
// empty tag table.
inline std::string makeIccProfile(const TempDir& dir)
{
    std::string profile(132, '\0');
    profile[3] = char(132);
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, "RGB ");
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    const std::string path = dir.file("profile.icc");
    writeFile(path, profile);
    return path;
}

// A JPEG holding camera EXIF (APP1), an ICC profile (APP2) and a comment (COM).
inline std::string makeTaggedJpeg(const TempDir& dir, const std::string& name, std::vector<std::string> options = {})
{
    const std::string plain = makeJpeg(dir, "plain.jpg", std::move(options));
    const std::string path = dir.file(name);
    writeFile(path, peer({"wrjpgcom", "-comment", "a comment", plain}));
    peer({"exiftool", "-q", "-overwrite_original", "-Make=Camera", "-Model=Model 1",
          "-icc_profile<=" + makeIccProfile(dir), path});
    return path;
}

struct Segment {
    int marker;
    std::string bytes;   // from 0xFF to the segment's end; for SOS to the file's end
    bool operator==(const Segment& other) const { return marker == other.marker && bytes == other.bytes; }
};

inline std::vector<Segment> segmentsOf(const std::string& jpeg)
{
    std::vector<Segment> segments{{0xD8, jpeg.substr(0, 2)}};
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const int marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xDA) {
            segments.push_back({marker, jpeg.substr(at)});
            break;
        }
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) * 256u + static_cast<unsigned char>(jpeg[at + 3]);
        segments.push_back({marker, jpeg.substr(at, 2 + length)});
        at += 2 + length;
    }
    return segments;
}

inline bool isExifSegment(const Segment& segment)
{
    return segment.marker == 0xE1 && segment.bytes.compare(4, 6, std::string("Exif\0\0", 6)) == 0;
}

inline std::vector<Segment> withoutExif(std::vector<Segment> segments)
{
    segments.erase(std::remove_if(segments.begin(), segments.end(), isExifSegment), segments.end());
    return segments;
}

} // namespace framory::test
