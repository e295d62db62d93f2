#pragma once
// Pan-and-zoom effects: where a slide's photo sits in the frame at the start
// and at the end of the slide. Thirteen registered effects (nine landscape,
// three portrait, "static"), plus the unregistered face effect.
//
//     auto effect = ken_burns::create("ls_lr_out");
//     effect->set_params(1920, 1080, photoWidth, photoHeight);
//     ken_burns::position from = effect->calc_start_pos(), to = effect->calc_end_pos();

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::media::slideshow2 {

class ken_burns {
public:
    enum type : int { landscape = 0, portrait = 1 };
    // How the face effect moves; any other value stays at centred cover.
    enum zoom_type : int { zoom_in = 0, zoom_out = 1 };

    // Affine map from photo pixels to frame pixels:
    // x' = a·x + c·y + tx, y' = b·x + d·y + ty.
    struct position {
        double a, b, c, d, tx, ty;
    };

    // Throws std::runtime_error "effect not found" for an id not registered.
    static boost::shared_ptr<ken_burns> create(const std::string& id);
    // A random registered id of that type, never "static"; draws from rand().
    static std::string get_random_ken_burns(type kind);
    // x, y: the face centre as fractions of the photo's width and height.
    static boost::shared_ptr<ken_burns> create_zoom_face(double x, double y, zoom_type zoom, double scale);

    virtual ~ken_burns() = default;

    // Frame and photo sizes in pixels for the next calc_*_pos calls.
    virtual void set_params(int frameWidth, int frameHeight, int photoWidth, int photoHeight) = 0;
    // The class name, e.g. "ken_burns_static" (not the registry id).
    virtual std::string get_id() const = 0;

    position calc_start_pos() const { return calc_start_pos_impl(); }
    position calc_end_pos() const { return calc_end_pos_impl(); }

protected:
    virtual position calc_start_pos_impl() const = 0;
    virtual position calc_end_pos_impl() const = 0;
};

using ken_burns_ptr = boost::shared_ptr<ken_burns>;

} // namespace orvane::media::slideshow2
