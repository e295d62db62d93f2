// The update archives' extractors against 7z x and unzip: about 200 MB in a
// few thousand seeded files (a third of them incompressible), packed by
// `7z a -mx=5` and `zip -r -6`. Ours runs in a forked child of this
// program, so wait4 gives its peak RSS as it gives the peers'; the child
// starts with the SDK's libraries loaded, as the application that extracts
// its update has them (loading them anew costs a few tenths of a second
// that no update pays). Best of three, alternating. Targets: wall ratio at most 1.2 per format; our
// peak RSS on the 7z archive at most its largest solid block unpacked.
#include "orvane/lzmacxx/Decoder.h"
#include "orvane/minizipcxx/Unzip.h"
#include "support/bench_support.h"

#include <boost/filesystem.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

constexpr int kFiles = 3000;
constexpr std::size_t kMinFileBytes = 8 << 10;
constexpr std::size_t kFileBytesSpread = 120 << 10;   // sizes 8 to 128 KiB: about 200 MB in all

class Quiet : public orvane::lzmacxx::DecodeDelegate, public orvane::minizipcxx::UnzipDelegate {
public:
    void decodeProgress(double) override {}
    bool decodeCheckInterrupt() override { return false; }
    void decodeErrorMessage(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
    void unzipProgress(double) override {}
    bool unzipCheckInterrupt() override { return false; }
    void unzipErrorMessage(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

// Every third file random bytes, the others text of a small vocabulary
// (which compresses about fourfold), in folders of a hundred.
void makeTree(const fs::path& root)
{
    static const char* const kWords[] = {"slide", "photo", "music", "timing", "zoom", "face", "render", "frame",
                                         "album", "story", "caption", "video", "preview", "storyboard", "pan"};
    std::mt19937_64 generator(59);
    for (int i = 0; i < kFiles; ++i) {
        const fs::path folder = root / ("group" + std::to_string(i / 100));
        fs::create_directories(folder);
        const std::size_t size = kMinFileBytes + generator() % kFileBytesSpread;
        std::string bytes;
        bytes.reserve(size + 16);
        if (i % 3 == 0) {
            while (bytes.size() < size)
                bytes += static_cast<char>(generator());
        } else {
            while (bytes.size() < size) {
                bytes += kWords[generator() % (sizeof kWords / sizeof *kWords)];
                bytes += generator() % 12 ? ' ' : '\n';
            }
        }
        bytes.resize(size);
        std::ofstream((folder / ("file" + std::to_string(i) + ".bin")).string(), std::ios::binary) << bytes;
    }
}

struct ChildRun {
    double seconds = 0;
    long peakKib = 0;
};

// A side of the comparison: what its child process does, and its name.
struct Side {
    std::string name;
    std::function<int()> run;
};

// Runs the side in a forked child with its output discarded; its wall time
// and peak RSS.
ChildRun runChild(const Side& side)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::_exit(side.run());
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ChildRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKib = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (%d)\n", side.name.c_str(), status);
        std::exit(1);
    }
    return run;
}

// A peer program, started in the child.
Side program(const std::vector<std::string>& argv)
{
    return {argv[0], [argv] {
                std::vector<char*> arguments;
                for (const std::string& argument : argv)
                    arguments.push_back(const_cast<char*>(argument.c_str()));
                arguments.push_back(nullptr);
                ::execvp(arguments[0], arguments.data());
                return 127;
            }};
}

// The unpacked size of the largest solid block, from `7z l -slt`.
std::uint64_t largestBlock(const std::string& archive)
{
    std::istringstream listing(framory::bench::peerOutput("7z l -slt '" + archive + "'"));
    std::map<std::string, std::uint64_t> blocks;
    std::uint64_t size = 0;
    for (std::string line; std::getline(listing, line);) {
        if (line.rfind("Size = ", 0) == 0)
            size = std::stoull(line.substr(7));
        else if (line.rfind("Block = ", 0) == 0 && line.size() > 8)
            blocks[line.substr(8)] += size;
    }
    std::uint64_t largest = 0;
    for (const auto& block : blocks)
        largest = std::max(largest, block.second);
    return largest;
}

struct FormatResult {
    ChildRun ours{1e300, 0};
    ChildRun peer{1e300, 0};
    double ratio() const { return ours.seconds / peer.seconds; }
};

FormatResult compare(const Side& ours, const Side& peer, const fs::path& oursOut, const fs::path& peerOut)
{
    FormatResult result;
    const auto side = [](const Side& which, const fs::path& out, ChildRun& best) {
        fs::remove_all(out);
        fs::create_directories(out);
        const ChildRun run = runChild(which);
        best.seconds = std::min(best.seconds, run.seconds);
        best.peakKib = std::max(best.peakKib, run.peakKib);
    };
    for (int round = 0; round < 3; ++round) {
        if (round % 2 == 0) {
            side(ours, oursOut, result.ours);
            side(peer, peerOut, result.peer);
        } else {
            side(peer, peerOut, result.peer);
            side(ours, oursOut, result.ours);
        }
    }
    // A faster side that wrote less proves nothing.
    framory::bench::requireSame("extracted tree",
                                std::to_string(std::system(("diff -r --no-dereference '" + oursOut.string() + "' '" +
                                                            peerOut.string() + "' > /dev/null")
                                                               .c_str())),
                                "0");
    return result;
}

} // namespace

int main()
{
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("extract-bench-%%%%%%");
    makeTree(folder / "tree");
    const std::string sevenZip = (folder / "update.7z").string();
    const std::string zip = (folder / "update.zip").string();
    framory::bench::timePeer("cd '" + (folder / "tree").string() + "' && 7z a -mx=5 -bd -bso0 '" + sevenZip + "' .");
    framory::bench::timePeer("cd '" + (folder / "tree").string() + "' && zip -q -r -6 '" + zip + "' .");
    const std::uint64_t block = largestBlock(sevenZip);
    const fs::path ours = folder / "ours";
    const fs::path peer = folder / "peer";

    const Side oursFromSevenZip{"ours (7z)", [&] {
                                    Quiet quiet;
                                    return orvane::lzmacxx::Decoder::start(quiet, sevenZip, ours.string());
                                }};
    const Side oursFromZip{"ours (zip)", [&] {
                               Quiet quiet;
                               return orvane::minizipcxx::Unzip::start(quiet, zip, ours.string());
                           }};
    const FormatResult fromSevenZip = compare(
        oursFromSevenZip, program({"7z", "x", "-bd", "-bso0", "-snl", "-o" + peer.string(), sevenZip}), ours, peer);
    const FormatResult fromZip =
        compare(oursFromZip, program({"unzip", "-q", zip, "-d", peer.string()}), ours, peer);
    fs::remove_all(folder);

    const double mib = 1024.0;
    std::printf("7z:  ours %.2f s %.0f MiB, 7z x %.2f s %.0f MiB, ratio %.3f; largest solid block %.0f MiB%s\n",
                fromSevenZip.ours.seconds, fromSevenZip.ours.peakKib / mib, fromSevenZip.peer.seconds,
                fromSevenZip.peer.peakKib / mib, fromSevenZip.ratio(), block / mib / mib,
                fromSevenZip.ours.peakKib * 1024.0 <= static_cast<double>(block) ? "" : " (peak RSS above it)");
    std::printf("zip: ours %.2f s %.0f MiB, unzip %.2f s %.0f MiB, ratio %.3f\n", fromZip.ours.seconds,
                fromZip.ours.peakKib / mib, fromZip.peer.seconds, fromZip.peer.peakKib / mib, fromZip.ratio());
    std::printf("extract: ratio %.3f (7z %.3f, zip %.3f; 7z peak RSS %.0f MiB of a %.0f MiB block)\n",
                std::max(fromSevenZip.ratio(), fromZip.ratio()), fromSevenZip.ratio(), fromZip.ratio(),
                fromSevenZip.ours.peakKib / mib, block / mib / mib);
    return 0;
}
