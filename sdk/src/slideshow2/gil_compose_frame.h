#pragma once
// gil_photo_position, gil_compose_frame: drawing photos into the slideshow's
// RGB target frame. Each photo is placed by an affine map and added to the
// frame with a weight (its opacity); the frame saturates at 255.
//
// Per target pixel (i, j) and photo, with the map x' = a·x + c·y + tx,
// y' = b·x + d·y + ty inverted (det = a·d − c·b):
//   x = (d·(i − tx) − c·(j − ty)) / det,  y = (−b·(i − tx) + a·(j − ty)) / det
// A point outside [0, w) × [0, h) adds nothing. Otherwise ix, iy = x, y
// truncated, fx = x − ix, fy = y − iy, and the four neighbours (the right one
// is the pixel itself in the last column, the lower one in the last row) add
//   ((w00·p00 + w10·p10) + w01·p01) + w11·p11
// with w00 = (1 − fx)(1 − fy)·α, w10 = fx(1 − fy)·α, w01 = (1 − fx)fy·α,
// w11 = fx·fy·α, all in double precision in exactly this order; the frame
// byte becomes that sum plus the byte, clamped to 0..255 and truncated.
// A layer whose weight is not a finite number is not drawn; a singular map
// (det = 0) puts every point outside.
// The fast path keeps every operation and its order, so its bytes equal a
// plain per-pixel loop's (tests hold such a loop).

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::media::slideshow2 {

class band_workers;

struct gil_photo_position {
    boost::gil::rgb8c_view_t photo;
    // a, b, c, d, tx, ty: photo pixel coordinates to frame pixel coordinates.
    std::array<double, 6> transform{{1, 0, 0, 1, 0, 0}};
    double alpha = 1;
};

class gil_compose_frame {
public:
    // Draws into `target`, which may be reallocated between calls.
    explicit gil_compose_frame(boost::gil::rgb8_image_t& target);
    // Logs the average number of draws per second of drawing time.
    ~gil_compose_frame();
    gil_compose_frame(const gil_compose_frame&) = delete;
    gil_compose_frame& operator=(const gil_compose_frame&) = delete;

    // Every byte of the frame to 0.
    void clear();
    // Adds one photo to the frame.
    void apply(const gil_photo_position& position);
    // clear() and then apply() of each layer in order, in one pass over the
    // frame, so each band of rows is cleared and drawn while it is in cache.
    void compose(const std::vector<gil_photo_position>& layers);

    // Layers drawn and the wall time spent drawing them.
    std::uint64_t apply_count() const { return applies_; }
    double apply_time_ns() const { return apply_ns_; }

private:
    void draw(const gil_photo_position* layers, std::size_t count, bool clear_first);

    boost::gil::rgb8_image_t& target_;
    double apply_ns_ = 0;
    std::uint64_t applies_ = 0;
    std::unique_ptr<band_workers> workers_;   // made on the first large frame
};

} // namespace orvane::media::slideshow2
