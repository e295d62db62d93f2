/*
 * Tests the Ken Burns effects: each one is made from a short id, or from a face position, zoom
 * direction and scale, and is given the frame and photo sizes through set_params. It then returns
 * start and end positions, and the tests compare these with hand-worked scales and offsets. The
 * parameterised cases cover landscape and portrait photos in landscape and portrait frames.
 * Separate tests cover face-centred zooms and faces at the photo's edges, random choice within an
 * orientation, the exact matching of ids, and photos of zero size.
 */
#include "orvane/slideshow2/ken_burns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

namespace {

using orvane::media::slideshow2::ken_burns;
using position = ken_burns::position;

// A placement with no rotation or shear: one scale s for both axes, then a shift by tx, ty in
// frame pixels.
struct Placement { double s, tx, ty; };

// Requires a and d to both equal s and b and c to be exactly zero, so any shear, rotation or
// uneven scaling fails. The tolerance of 1e-9 allows only rounding error, and what labels the case
// in the failure output.
void expectAt(const position& p, const Placement& want, const std::string& what)
{
    EXPECT_NEAR(p.a, want.s, 1e-9) << what;
    EXPECT_NEAR(p.d, want.s, 1e-9) << what;
    EXPECT_EQ(p.b, 0) << what;
    EXPECT_EQ(p.c, 0) << what;
    EXPECT_NEAR(p.tx, want.tx, 1e-9) << what;
    EXPECT_NEAR(p.ty, want.ty, 1e-9) << what;
}

// W and H are the frame size and w and h the photo size, in the order set_params takes them. start
// and end are the expected results of calc_start_pos and calc_end_pos.
struct EffectCase {
    const char* id;
    int W, H, w, h;
    Placement start, end;
};

class WorkedPositions : public testing::TestWithParam<EffectCase> {};

TEST_P(WorkedPositions, MatchWithin1e9)
{
    const EffectCase& c = GetParam();
    auto effect = ken_burns::create(c.id);
    effect->set_params(c.W, c.H, c.w, c.h);
    expectAt(effect->calc_start_pos(), c.start, std::string(c.id) + " start");
    expectAt(effect->calc_end_pos(), c.end, std::string(c.id) + " end");
}

// 1920 × 1080 frame. A 4000 × 3000 photo is narrower than the frame: cover =
// 0.48, p·cover = 0.528, overflow 1920 − 2112 = −192 across, 1080 − 1584 =
// −504 down; centred cover ty = (1080 − 1440)/2 = −180.
constexpr Placement coverEnd{0.48, 0, -180};
// Example row two: for ls_rl_out the start is cover × 1.1 = 0.528, giving 2112 × 1584. It is
// aligned right (tx = 1920 − 2112 = −192) and centred down (ty = −504 / 2 = −252). Every zoom-out
// ends at the centred cover placement.
INSTANTIATE_TEST_SUITE_P(
    KenBurns, WorkedPositions,
    testing::Values(
        EffectCase{"ls_lr_out", 1920, 1080, 4000, 3000, {0.528, 0, -252}, coverEnd},
        EffectCase{"ls_rl_out", 1920, 1080, 4000, 3000, {0.528, -192, -252}, coverEnd},
        EffectCase{"ls_tb_out", 1920, 1080, 4000, 3000, {0.528, -96, 0}, coverEnd},
        EffectCase{"ls_bt_out", 1920, 1080, 4000, 3000, {0.528, -96, -504}, coverEnd},
        EffectCase{"ls_center_out", 1920, 1080, 4000, 3000, {0.528, -96, -252}, coverEnd},
        EffectCase{"ls_diag_tl_out", 1920, 1080, 4000, 3000, {0.528, 0, 0}, coverEnd},
        EffectCase{"ls_diag_tr_out", 1920, 1080, 4000, 3000, {0.528, -192, 0}, coverEnd},
        EffectCase{"ls_diag_bl_out", 1920, 1080, 4000, 3000, {0.528, 0, -504}, coverEnd},
        EffectCase{"ls_diag_br_out", 1920, 1080, 4000, 3000, {0.528, -192, -504}, coverEnd},
        // A wider photo than the frame covers by height: 1080/2000 = 0.54.
        EffectCase{"ls_lr_out", 1920, 1080, 6000, 2000, {0.594, 0, (1080 - 1188) / 2.0}, {0.54, (1920 - 3240) / 2.0, 0}},
        // Same proportions as the frame: W/w.
        EffectCase{"ls_center_out", 1920, 1080, 3840, 2160, {0.55, -96, -54}, {0.5, 0, 0}},
        // Portrait photo, landscape frame: s = p·W/w = 0.704 → 0.64.
        EffectCase{"pt_tb_out_1", 1920, 1080, 3000, 4000, {0.704, -96, -0.1 * 4000 * 0.704},
                   {0.64, 0, 1080 - 0.7 * 4000 * 0.64}},
        EffectCase{"pt_bt_out_1", 1920, 1080, 3000, 4000, {0.704, -96, 1080 - 0.7 * 4000 * 0.704},
                   {0.64, 0, -0.1 * 4000 * 0.64}},
        EffectCase{"pt_bt_out_2", 1920, 1080, 3000, 4000, {0.704, -96, -750.4}, {0.64, 0, -384}},
        // Portrait frame 1080 × 1920: zoom out from a top or bottom aligned start.
        EffectCase{"pt_tb_out_1", 1080, 1920, 3000, 4000, {0.528, (1080 - 1584) / 2.0, 0},
                   {0.48, (1080 - 1440) / 2.0, 0}},
        EffectCase{"pt_bt_out_1", 1080, 1920, 3000, 4000, {0.528, (1080 - 1584) / 2.0, 1920 - 2112},
                   {0.48, (1080 - 1440) / 2.0, 0}},
        // Static: a portrait photo keeps a third of its overflow above.
        EffectCase{"static", 1920, 1080, 3000, 4000, {0.64, 0, (1080 - 2560) / 3.0}, {0.64, 0, (1080 - 2560) / 3.0}},
        EffectCase{"static", 1920, 1080, 4000, 3000, coverEnd, coverEnd},
        EffectCase{"static", 1920, 1080, 3000, 3000, {0.64, 0, (1080 - 1920) / 2.0}, {0.64, 0, (1080 - 1920) / 2.0}}));

// Both zoom directions use the same two placements in swapped order.
TEST(KenBurns, FaceEffectZoomsIntoOrOutOfTheFace)
{
    // 1920 × 1080 frame, 4000 × 3000 photo, face at (0.5, 0.5), scale 1.1:
    // s = 0.528, tx = 960 − 1056 = −96, ty = 432 − 792 = −360 (within −504…0).
    const Placement zoomed{0.528, -96, -360};
    struct Case { int zoom; Placement start, end; };
    // Zoom value 7 is neither zoom_in nor zoom_out. For it, the expected start and end are both
    // the plain cover placement.
    for (const Case& c : {Case{ken_burns::zoom_out, zoomed, coverEnd}, Case{ken_burns::zoom_in, coverEnd, zoomed},
                          Case{7, coverEnd, coverEnd}}) {
        auto face = ken_burns::create_zoom_face(0.5, 0.5, static_cast<ken_burns::zoom_type>(c.zoom), 1.1);
        face->set_params(1920, 1080, 4000, 3000);
        EXPECT_EQ(face->get_id(), "ken_burns_face");
        expectAt(face->calc_start_pos(), c.start, "zoom " + std::to_string(c.zoom) + " start");
        expectAt(face->calc_end_pos(), c.end, "zoom " + std::to_string(c.zoom) + " end");
    }
}

// Centring on a face at a corner would push the photo past the frame. For a face at (1, 1), tx =
// 960 − 2112 = −1152 is expected to be held at −192, and ty = 432 − 1584 = −1152 at −504, so the
// frame stays covered.
TEST(KenBurns, FaceAtAnEdgeStillCoversTheFrame)
{
    struct Case { double x, y; Placement zoomed; };
    for (const Case& c : {Case{0, 0, {0.528, 0, 0}}, Case{1, 1, {0.528, -192, -504}}, Case{1, 0, {0.528, -192, 0}}}) {
        auto face = ken_burns::create_zoom_face(c.x, c.y, ken_burns::zoom_in, 1.1);
        face->set_params(1920, 1080, 4000, 3000);
        expectAt(face->calc_end_pos(), c.zoomed, "face at " + std::to_string(c.x) + "," + std::to_string(c.y));
    }
}

// The fixed seed makes the 400 draws repeat from run to run. Comparing whole sets requires every
// id of the type to appear and no id of the other type. Type value 5 names no orientation and must
// throw invalid_argument.
TEST(KenBurns, RandomChoiceStaysWithinItsType)
{
    std::srand(7);
    std::set<std::string> landscape, portrait;
    for (int i = 0; i < 400; ++i) {
        landscape.insert(ken_burns::get_random_ken_burns(ken_burns::landscape));
        portrait.insert(ken_burns::get_random_ken_burns(ken_burns::portrait));
    }
    EXPECT_EQ(landscape, (std::set<std::string>{"ls_lr_out", "ls_rl_out", "ls_tb_out", "ls_bt_out", "ls_center_out",
                                                "ls_diag_tl_out", "ls_diag_tr_out", "ls_diag_bl_out",
                                                "ls_diag_br_out"}));
    EXPECT_EQ(portrait, (std::set<std::string>{"pt_tb_out_1", "pt_bt_out_1", "pt_bt_out_2"}));
    EXPECT_THROW(ken_burns::get_random_ken_burns(static_cast<ken_burns::type>(5)), std::invalid_argument);
}

// Ids must match exactly, so a changed case, an empty string, a trailing space, or the long class
// name all fail with the same message. get_id gives that long class name, not the short id used to
// create the effect.
TEST(KenBurns, UnknownIdsAndClassNames)
{
    for (const char* id : {"Static", "", "ls_lr_out ", "ken_burns_static"}) {
        try {
            ken_burns::create(id);
            ADD_FAILURE() << "'" << id << "' was created";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "effect not found") << id;
        }
    }
    EXPECT_EQ(ken_burns::create("ls_diag_br_out")->get_id(), "ken_burns_landscape_diag_br_zoom_out");
    EXPECT_EQ(ken_burns::create("pt_bt_out_2")->get_id(), "ken_burns_portrait_bottom_top_zoom_out");
    EXPECT_EQ(ken_burns::create("static")->get_id(), "ken_burns_static");
}

// With a 0 × 0 photo, every effect returns the identity placement, scale 1 and no shift, instead
// of a scale derived from dividing by zero.
TEST(KenBurns, EmptySizesGiveAnInvertibleMap)
{
    for (const char* id : {"ls_lr_out", "pt_tb_out_1", "static"}) {
        auto effect = ken_burns::create(id);
        effect->set_params(1920, 1080, 0, 0);
        expectAt(effect->calc_start_pos(), {1, 0, 0}, id);
        expectAt(effect->calc_end_pos(), {1, 0, 0}, id);
    }
}

} // namespace
