// ken_burns factory and registry; the effect classes: landscape zoom-outs,
// portrait pans, the static placement and the face zoom.
#include "orvane/slideshow2/ken_burns.h"

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>

#include <array>
#include <cstdlib>
#include <stdexcept>

namespace orvane::media::slideshow2 {

namespace {

using position = ken_burns::position;

position place(double s, double tx, double ty) { return {s, 0.0, 0.0, s, tx, ty}; }

// The geometry of one computation: frame W × H, photo w × h, in pixels.
class ken_burns_impl : public ken_burns {
public:
    void set_params(int frameWidth, int frameHeight, int photoWidth, int photoHeight) override
    {
        W_ = frameWidth;
        H_ = frameHeight;
        w_ = photoWidth;
        h_ = photoHeight;
    }

protected:
    double W() const { return W_; }
    double H() const { return H_; }
    double w() const { return w_; }
    double h() const { return h_; }
    bool frame_is_portrait() const { return W_ < H_; }
    bool photo_is_portrait() const { return w_ < h_; }
    // Sizes outside the effects' domain: the identity keeps the map invertible.
    bool degenerate() const { return W_ <= 0 || H_ <= 0 || w_ <= 0 || h_ <= 0; }

    // The smallest scale at which the photo covers the frame.
    double cover() const { return w() / h() > W() / H() ? H() / h() : W() / w(); }
    double cx(double s) const { return (W() - w() * s) / 2; }
    double cy(double s) const { return (H() - h() * s) / 2; }
    position centred_cover() const
    {
        const double s = cover();
        return place(s, cx(s), cy(s));
    }

private:
    int W_ = 0, H_ = 0, w_ = 0, h_ = 0;
};

// Starts zoomed by p with the photo anchored to a side or corner of the frame
// and ends at centred cover.
class landscape_zoom_out : public ken_burns_impl {
public:
    enum anchor { low, middle, high };   // left/top, centre, right/bottom

    landscape_zoom_out(const char* name, anchor x, anchor y, double p) : name_(name), x_(x), y_(y), p_(p) {}

    std::string get_id() const override { return name_; }

protected:
    position calc_start_pos_impl() const override
    {
        if (degenerate())
            return place(1, 0, 0);
        const double s = p_ * cover();
        return place(s, offset(x_, W() - w() * s), offset(y_, H() - h() * s));
    }
    position calc_end_pos_impl() const override { return degenerate() ? place(1, 0, 0) : centred_cover(); }

private:
    static double offset(anchor a, double overflow) { return a == low ? 0.0 : a == middle ? overflow / 2 : overflow; }

    const char* name_;
    anchor x_, y_;
    double p_;
};

// Portrait photos: from a band near the top (q of the height above the frame)
// to the point at 1 − r of the height on the bottom edge, or the other way.
// In a portrait frame: a zoom-out from a top- or bottom-aligned start.
class portrait_pan : public ken_burns_impl {
public:
    enum direction { top_bottom, bottom_top };

    portrait_pan(const char* name, direction d, double p, double q, double r)
        : name_(name), d_(d), p_(p), q_(q), r_(r)
    {
    }

    std::string get_id() const override { return name_; }

protected:
    position calc_start_pos_impl() const override
    {
        if (degenerate())
            return place(1, 0, 0);
        if (frame_is_portrait()) {
            const double s = p_ * cover();
            return place(s, cx(s), d_ == top_bottom ? 0.0 : H() - h() * s);
        }
        const double s = p_ * W() / w();
        return place(s, cx(s), d_ == top_bottom ? upper_band(s) : lower_band(s));
    }

    position calc_end_pos_impl() const override
    {
        if (degenerate())
            return place(1, 0, 0);
        if (frame_is_portrait())
            return centred_cover();
        const double s = W() / w();
        return place(s, cx(s), d_ == top_bottom ? lower_band(s) : upper_band(s));
    }

private:
    double upper_band(double s) const { return -q_ * h() * s; }
    double lower_band(double s) const { return H() - (1 - r_) * h() * s; }

    const char* name_;
    direction d_;
    double p_, q_, r_;
};

// Cover without motion; a portrait photo keeps a third of its overflow above
// the frame and two thirds below, where faces seldom are.
class ken_burns_static : public ken_burns_impl {
public:
    std::string get_id() const override { return "ken_burns_static"; }

protected:
    position calc_start_pos_impl() const override
    {
        if (degenerate())
            return place(1, 0, 0);
        const double s = cover();
        return place(s, cx(s), photo_is_portrait() ? (H() - h() * s) / 3 : cy(s));
    }
    position calc_end_pos_impl() const override { return calc_start_pos_impl(); }
};

class ken_burns_face : public ken_burns_impl {
public:
    ken_burns_face(zoom_type zoom, double x, double y, double scale) : zoom_(zoom), x_(x), y_(y), scale_(scale) {}

    std::string get_id() const override { return "ken_burns_face"; }

protected:
    position calc_start_pos_impl() const override { return zoom_ == zoom_out ? zoomed() : neutral(); }
    position calc_end_pos_impl() const override { return zoom_ == zoom_in ? zoomed() : neutral(); }

private:
    position neutral() const { return degenerate() ? place(1, 0, 0) : centred_cover(); }

    // The face at the frame's horizontal centre and 40 % of its height, moved
    // back as far as needed to keep the frame covered.
    position zoomed() const
    {
        if (degenerate())
            return place(1, 0, 0);
        const double s = cover() * scale_;
        return place(s, clamp(W() / 2 - w() * s * x_, W() - w() * s), clamp(0.4 * H() - h() * s * y_, H() - h() * s));
    }

    static double clamp(double offset, double lowest)
    {
        if (offset < lowest)
            offset = lowest;
        if (offset > 0)
            offset = 0;
        return offset;
    }

    zoom_type zoom_;
    double x_, y_, scale_;
};

struct registry_entry {
    std::string id;
    ken_burns::type kind;
    boost::function<ken_burns*()> creator;
};

using anchor = landscape_zoom_out::anchor;

registry_entry landscape(const char* id, const char* name, anchor x, anchor y)
{
    return {id, ken_burns::landscape, [=] { return new landscape_zoom_out(name, x, y, 1.1); }};
}

registry_entry portrait(const char* id, portrait_pan::direction d, double q, double r)
{
    const char* name = d == portrait_pan::top_bottom ? "ken_burns_portrait_top_bottom_zoom_out"
                                                     : "ken_burns_portrait_bottom_top_zoom_out";
    return {id, ken_burns::portrait, [=] { return new portrait_pan(name, d, 1.1, q, r); }};
}

// Ids are stored in slide properties strings: never rename or reorder.
const std::array<registry_entry, 13> ken_burns_set = {
    landscape("ls_lr_out", "ken_burns_landscape_lr_zoom_out", anchor::low, anchor::middle),
    landscape("ls_rl_out", "ken_burns_landscape_rl_zoom_out", anchor::high, anchor::middle),
    landscape("ls_tb_out", "ken_burns_landscape_tb_zoom_out", anchor::middle, anchor::low),
    landscape("ls_bt_out", "ken_burns_landscape_bt_zoom_out", anchor::middle, anchor::high),
    landscape("ls_center_out", "ken_burns_landscape_center_zoom_out", anchor::middle, anchor::middle),
    landscape("ls_diag_tl_out", "ken_burns_landscape_diag_tl_zoom_out", anchor::low, anchor::low),
    landscape("ls_diag_tr_out", "ken_burns_landscape_diag_tr_zoom_out", anchor::high, anchor::low),
    landscape("ls_diag_bl_out", "ken_burns_landscape_diag_bl_zoom_out", anchor::low, anchor::high),
    landscape("ls_diag_br_out", "ken_burns_landscape_diag_br_zoom_out", anchor::high, anchor::high),
    portrait("pt_tb_out_1", portrait_pan::top_bottom, 0.1, 0.3),
    portrait("pt_bt_out_1", portrait_pan::bottom_top, 0.1, 0.3),
    portrait("pt_bt_out_2", portrait_pan::bottom_top, 0.15, 0.35),
    registry_entry{"static", ken_burns::landscape, [] { return new ken_burns_static; }},
};

} // namespace

boost::shared_ptr<ken_burns> ken_burns::create(const std::string& id)
{
    for (const registry_entry& entry : ken_burns_set)
        if (entry.id == id)
            return boost::shared_ptr<ken_burns>(entry.creator());
    BOOST_THROW_EXCEPTION(std::runtime_error("effect not found"));
}

std::string ken_burns::get_random_ken_burns(type kind)
{
    if (kind != landscape && kind != portrait)
        BOOST_THROW_EXCEPTION(std::invalid_argument("no effect of that type"));
    for (;;) {
        const registry_entry& entry = ken_burns_set[static_cast<std::size_t>(std::rand()) % ken_burns_set.size()];
        if (entry.kind == kind && entry.id != "static")
            return entry.id;
    }
}

boost::shared_ptr<ken_burns> ken_burns::create_zoom_face(double x, double y, zoom_type zoom, double scale)
{
    return boost::make_shared<ken_burns_face>(zoom, x, y, scale);
}

} // namespace orvane::media::slideshow2
