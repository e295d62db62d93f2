// PlayedSound: stretches of sound in a capture and their places in the source.
#include "played_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <unordered_map>

namespace framory::test {
namespace {

constexpr double kCaptureRate = 44100;
// Quieter than any sample of the fixtures' tones away from their zero
// crossings; a sink that ran dry plays exact zeros.
constexpr float kLoud = 0.005f;
// The longest stretch under kLoud inside a tone is a few samples around a
// zero crossing; 1 ms of it is a gap.
constexpr std::size_t kGapSamples = 44;
// Three samples in a row of a sweep are found at one place of it only; a
// run this short is a burst between two gaps.
constexpr std::size_t kMinPiece = 3;
// 50 ms of source.
constexpr std::size_t kBurstSearch = 2205;

double seconds(std::size_t samples)
{
    return double(samples) / kCaptureRate;
}

std::uint32_t bits(float sample)
{
    std::uint32_t value;
    std::memcpy(&value, &sample, sizeof value);
    return value;
}

// Three samples in a row, as a key of where they lie in the source.
std::uint64_t key(const float* samples)
{
    return (std::uint64_t(bits(samples[0])) << 32 | bits(samples[1])) ^
           std::uint64_t(bits(samples[2])) * 0x9E3779B97F4A7C15ull;
}

} // namespace

PlayedSound::PlayedSound(const std::string& raw) : raw_(raw)
{
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    frames_.resize(bytes.size() / sizeof(float) / 2 * 2);
    std::memcpy(frames_.data(), bytes.data(), frames_.size() * sizeof(float));
    left_.reserve(frames_.size() / 2);
    for (std::size_t i = 0; i < frames_.size(); i += 2)
        left_.push_back(frames_[i]);
    findStretches();
}

PlayedSound::PlayedSound(const std::string& raw, const std::vector<float>& source) : PlayedSound(raw)
{
    place(source);
}

void PlayedSound::findStretches()
{
    bool inside = false;
    std::size_t begin = 0, lastLoud = 0;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        if (std::fabs(left_[i]) >= kLoud) {
            if (!inside)
                begin = i;
            inside = true;
            lastLoud = i;
        } else if (inside && i - lastLoud >= kGapSamples) {
            stretches_.push_back({begin, lastLoud + 1});
            inside = false;
        }
    }
    if (inside)
        stretches_.push_back({begin, lastLoud + 1});
}

void PlayedSound::place(const std::vector<float>& source)
{
    traced_ = true;
    std::unordered_multimap<std::uint64_t, std::size_t> where;
    where.reserve(source.size());
    for (std::size_t k = 0; k + 3 <= source.size(); ++k)
        where.emplace(key(&source[k]), k);

    std::size_t unplaced = 0;
    std::size_t previousEnd = 0;    // capture sample after the last piece
    std::size_t previousTo = 0;     // source sample after the last piece
    for (const Stretch& stretch : stretches_) {
        for (std::size_t i = stretch.begin; i < stretch.end;) {
            // The longest run from i that matches the source sample by sample;
            // of runs as long, the one that keeps the source in time with the
            // capture (as a sink does that plays silence while it waits).
            const std::size_t expected = previousTo + (i - previousEnd);
            const auto distance = [&](std::size_t k) { return k > expected ? k - expected : expected - k; };
            const auto matching = [&](std::size_t k) {
                std::size_t n = 0;
                while (i + n < stretch.end && k + n < source.size() && bits(left_[i + n]) == bits(source[k + n]))
                    ++n;
                return n;
            };
            std::size_t bestFrom = 0, bestLength = 0;
            if (i + 3 <= stretch.end) {
                const auto [first, last] = where.equal_range(key(&left_[i]));
                for (auto candidate = first; candidate != last; ++candidate) {
                    const std::size_t k = candidate->second;
                    const std::size_t n = matching(k);
                    if (n > bestLength || (n == bestLength && distance(k) < distance(bestFrom)))
                        bestFrom = k, bestLength = n;
                }
            } else if (!pieces_.empty()) {
                // A burst of one or two samples before a gap: too short to
                // look up, it is placed at the first match after where the
                // source stood, within what the sound server may drop.
                for (std::size_t k = previousTo; k < previousTo + kBurstSearch; ++k) {
                    const std::size_t n = matching(k);
                    if (i + n == stretch.end) {
                        bestFrom = k, bestLength = n;
                        break;
                    }
                }
            }
            if (bestLength == 0 || (bestLength < kMinPiece && i + bestLength < stretch.end)) {
                if (std::fabs(left_[i]) >= kLoud) {
                    ++unplaced;
                    unplacedAt_.push_back(seconds(i));
                }
                ++i;
                continue;
            }
            SourcePiece piece;
            piece.at = seconds(i);
            piece.length = seconds(bestLength);
            piece.from = seconds(bestFrom);
            if (!pieces_.empty()) {
                piece.gapBefore = seconds(i - previousEnd);
                piece.jump = piece.from - pieces_.back().to();
            }
            pieces_.push_back(piece);
            i += bestLength;
            previousEnd = i;
            previousTo = bestFrom + bestLength;
        }
    }
    unplaced_ = seconds(unplaced);
}

double PlayedSound::onset() const
{
    return stretches_.empty() ? -1 : seconds(stretches_.front().begin);
}

double PlayedSound::soundSeconds() const
{
    std::size_t samples = 0;
    for (const Stretch& stretch : stretches_)
        samples += stretch.end - stretch.begin;
    return seconds(samples);
}

double PlayedSound::gapSeconds() const
{
    if (stretches_.empty())
        return 0;
    return seconds(stretches_.back().end - stretches_.front().begin) - soundSeconds();
}

std::string PlayedSound::writeSoundOnly() const
{
    const std::string path = raw_ + ".sound";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Stretch& stretch : stretches_)
        out.write(reinterpret_cast<const char*>(frames_.data() + 2 * stretch.begin),
                  std::streamsize((stretch.end - stretch.begin) * 2 * sizeof(float)));
    EXPECT_TRUE(out.good()) << "could not write " << path;
    return path;
}

std::string PlayedSound::describe() const
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << "sound " << soundSeconds() << " s from " << onset()
         << " s into the capture, " << gaps() << " gaps of " << gapSeconds() << " s in all";
    if (!traced_)
        return text.str();
    text << ", " << unplaced_ << " s matched nowhere in the source";
    for (std::size_t i = 0; i < unplacedAt_.size() && i < 10; ++i)
        text << (i == 0 ? " (at " : ", ") << std::setprecision(4) << unplacedAt_[i] << " s";
    text << std::setprecision(3) << (unplacedAt_.empty() ? "" : unplacedAt_.size() > 10 ? ", ...)" : ")") << "\n"
         << "  capture s   length ms   source s   gap before ms   jump ms\n";
    for (const SourcePiece& piece : pieces_)
        text << std::setw(11) << piece.at << std::setw(12) << std::setprecision(1) << piece.length * 1000
             << std::setw(11) << std::setprecision(4) << piece.from << std::setw(16) << std::setprecision(1)
             << piece.gapBefore * 1000 << std::setw(10) << piece.jump * 1000 << "\n"
             << std::setprecision(3);
    return text.str();
}

} // namespace framory::test
