#pragma once
// What a capture of the null sink holds, sample by sample: the stretches of
// sound and the gaps between them, and, for a source whose samples reach the
// sink unchanged, where each piece of the sound came from in the source.
//
// A gap is a silence of 1 ms or more inside the sound: the output ran dry (an
// underflow: the stream callback came too late on a loaded machine), the sink
// played silence and the sound went on after it. When the sound server starts
// its stream afresh after an underflow it drops what the stream still held,
// so the source may go on from a little later than where it stopped.

#include <string>
#include <vector>

namespace framory::test {

// A run of the capture that continues the source sample by sample.
struct SourcePiece {
    double at = 0;          // its start in the capture (s)
    double length = 0;      // s
    double from = 0;        // where its first sample lies in the source (s)
    double gapBefore = 0;   // silence between the piece before and this one (s); 0 for the first
    double jump = 0;        // from minus the end of the piece before (s): > 0 skipped, < 0 played again

    double to() const { return from + length; }
};

class PlayedSound {
public:
    // Reads a raw capture (float32 stereo 44100 Hz); its left channel counts.
    explicit PlayedSound(const std::string& raw);
    // And places its sound in `source` (the samples of one channel, 44100 Hz).
    PlayedSound(const std::string& raw, const std::vector<float>& source);

    // Where the sound starts in the capture (s); -1 when the capture is silent.
    double onset() const;
    // The sound, gaps excluded (s).
    double soundSeconds() const;
    int gaps() const { return stretches_.empty() ? 0 : int(stretches_.size()) - 1; }
    double gapSeconds() const;
    // The sound without its silences, as a raw file beside the capture, for
    // sox to measure; positions in it are positions in what was played. (Not
    // sox's silence effect: it judges the level over 20 ms windows, so it
    // keeps most of every short gap as sound.)
    std::string writeSoundOnly() const;

    // With a source: the pieces in capture order, and the loud sound that
    // matched nowhere in the source (s).
    const std::vector<SourcePiece>& pieces() const { return pieces_; }
    double unplacedSeconds() const { return unplaced_; }

    // One line about the sound and its gaps; with a source, a table of the pieces.
    std::string describe() const;

private:
    struct Stretch {
        std::size_t begin, end;   // samples of the capture
    };

    void findStretches();
    void place(const std::vector<float>& source);

    std::string raw_;
    std::vector<float> frames_;   // interleaved left, right
    std::vector<float> left_;
    std::vector<Stretch> stretches_;
    std::vector<SourcePiece> pieces_;
    double unplaced_ = 0;
    std::vector<double> unplacedAt_;   // s into the capture
    bool traced_ = false;
};

} // namespace framory::test
