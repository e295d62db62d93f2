// gil_compose_frame: the fixed-work per-pixel loop behind every preview and
// rendered frame. A draw splits the frame into bands of rows that a team of
// threads takes in turn. Where the processor has AVX2 (chosen at run time),
// a row goes in chunks through two steps: the source points and weights of
// four pixels at a time, then the bilinear blend of each pixel with its
// three channels in the lanes of one vector (with AVX-512, two pixels in
// one vector); elsewhere a plain loop does the same. No fused multiply-add
// is enabled and the file is compiled without contraction, so every lane
// rounds exactly as the plain double-precision formula in the header does.
#include "slideshow2/gil_compose_frame.h"

#include "orvane/cpu_count.h"
#include "orvane/orv_log.h"
#include "slideshow2/band_workers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

namespace orvane::media::slideshow2 {

namespace {

constexpr int chunk_columns = 256;
constexpr std::ptrdiff_t band_rows = 8;
// Frames smaller than this are drawn on the calling thread alone.
constexpr std::ptrdiff_t threaded_pixels = 256 * 256;
constexpr unsigned max_threads = 16;

// One layer, prepared once per draw.
struct layer_plan {
    double c = 0, a = 0, ty = 0, det = 1, alpha = 0;
    double width = 0, height = 0;   // of the photo
    int photo_width = 0;
    std::vector<double> dx;   // per frame column i: d·(i − tx)
    std::vector<double> bx;   // per frame column i: −b·(i − tx)
    // Per photo row: its first pixel and the first pixel of the row below
    // (itself in the last row). The last row is read from a copy with one
    // spare byte, so a 4-byte load of any pixel stays inside memory.
    std::vector<const std::uint8_t*> top, below;
    std::vector<std::uint8_t> last_row;
};

bool drawable(const gil_photo_position& layer)
{
    const auto& m = layer.transform;
    return layer.photo.width() > 0 && layer.photo.height() > 0 && std::isfinite(layer.alpha) && layer.alpha != 0 &&
           m[0] * m[3] - m[2] * m[1] != 0;
}

layer_plan make_plan(const gil_photo_position& layer, std::ptrdiff_t frame_width)
{
    const auto& m = layer.transform;
    const double a = m[0], b = m[1], c = m[2], d = m[3], tx = m[4], ty = m[5];
    layer_plan plan;
    plan.a = a;
    plan.c = c;
    plan.ty = ty;
    plan.det = a * d - c * b;
    plan.alpha = layer.alpha;
    plan.photo_width = static_cast<int>(layer.photo.width());
    plan.width = static_cast<double>(layer.photo.width());
    plan.height = static_cast<double>(layer.photo.height());
    // Padded to whole groups of four columns for the vector loop.
    const std::size_t columns = static_cast<std::size_t>(frame_width + 3) / 4 * 4;
    plan.dx.resize(columns);
    plan.bx.resize(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        plan.dx[i] = d * (static_cast<double>(i) - tx);
        plan.bx[i] = -b * (static_cast<double>(i) - tx);
    }
    const std::ptrdiff_t rows = layer.photo.height();
    plan.top.resize(static_cast<std::size_t>(rows));
    plan.below.resize(static_cast<std::size_t>(rows));
    for (std::ptrdiff_t y = 0; y < rows; ++y)
        plan.top[y] = reinterpret_cast<const std::uint8_t*>(&layer.photo.row_begin(y)[0]);
    const std::size_t row_bytes = static_cast<std::size_t>(layer.photo.width()) * 3;
    plan.last_row.assign(row_bytes + 1, 0);
    std::memcpy(plan.last_row.data(), plan.top[rows - 1], row_bytes);
    plan.top[rows - 1] = plan.last_row.data();
    for (std::ptrdiff_t y = 0; y < rows; ++y)
        plan.below[y] = plan.top[std::min(y + 1, rows - 1)];
    return plan;
}

// Frame row j, columns [0, width): the formula of the header, one pixel at
// a time. Used where AVX2 is missing.
void draw_row_plain(const layer_plan& plan, double j, std::ptrdiff_t width, std::uint8_t* row)
{
    const double cj = plan.c * (j - plan.ty);
    const double aj = plan.a * (j - plan.ty);
    for (std::ptrdiff_t i = 0; i < width; ++i, row += 3) {
        const double x = (plan.dx[i] - cj) / plan.det;
        const double y = (plan.bx[i] + aj) / plan.det;
        if (!(x >= 0 && x < plan.width && y >= 0 && y < plan.height))
            continue;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        const double fx = x - ix, fy = y - iy;
        const double w00 = (1 - fx) * (1 - fy) * plan.alpha;
        const double w10 = fx * (1 - fy) * plan.alpha;
        const double w01 = (1 - fx) * fy * plan.alpha;
        const double w11 = fx * fy * plan.alpha;
        const std::uint8_t* top = plan.top[iy] + 3 * ix;
        const std::uint8_t* below = plan.below[iy] + 3 * ix;
        const int right = ix + 1 < plan.photo_width ? 3 : 0;
        for (int ch = 0; ch < 3; ++ch) {
            double s = row[ch] + (w00 * top[ch] + w10 * top[right + ch] + w01 * below[ch] + w11 * below[right + ch]);
            s = s < 0 ? 0 : s > 255 ? 255 : s;
            row[ch] = static_cast<std::uint8_t>(static_cast<int>(s));
        }
    }
}

#define ORVANE_AVX2 __attribute__((target("avx2")))

// Source points of one chunk of a row.
struct alignas(32) chunk_points {
    double w00[chunk_columns], w10[chunk_columns], w01[chunk_columns], w11[chunk_columns];
    std::int32_t ix3[chunk_columns];     // 3·ix
    std::int32_t iy[chunk_columns];
    std::int32_t right[chunk_columns];   // bytes to the right neighbour: 3, or 0 in the last column
};

// Columns i0 … i0 + n − 1 (rounded up to four) of frame row j, four at a
// time. A point outside the photo gets weight 0 at pixel (0, 0), which adds
// exactly nothing.
ORVANE_AVX2 void find_points(const layer_plan& plan, double j, std::ptrdiff_t i0, int n, chunk_points& out)
{
    const __m256d cj = _mm256_set1_pd(plan.c * (j - plan.ty));
    const __m256d aj = _mm256_set1_pd(plan.a * (j - plan.ty));
    const __m256d det = _mm256_set1_pd(plan.det);
    const __m256d width = _mm256_set1_pd(plan.width), height = _mm256_set1_pd(plan.height);
    const __m256d alpha = _mm256_set1_pd(plan.alpha);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1);
    const __m128i last_column = _mm_set1_epi32(plan.photo_width - 1), three = _mm_set1_epi32(3);
    const double* dx = plan.dx.data() + i0;
    const double* bx = plan.bx.data() + i0;
    for (int k = 0; k < n; k += 4) {
        const __m256d x = _mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(dx + k), cj), det);
        const __m256d y = _mm256_div_pd(_mm256_add_pd(_mm256_loadu_pd(bx + k), aj), det);
        const __m256d inside = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_GE_OQ), _mm256_cmp_pd(x, width, _CMP_LT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(y, zero, _CMP_GE_OQ), _mm256_cmp_pd(y, height, _CMP_LT_OQ)));
        const __m256d xs = _mm256_and_pd(x, inside), ys = _mm256_and_pd(y, inside);
        const __m256d weight = _mm256_and_pd(alpha, inside);
        const __m128i ix = _mm256_cvttpd_epi32(xs), iy = _mm256_cvttpd_epi32(ys);
        const __m256d fx = _mm256_sub_pd(xs, _mm256_cvtepi32_pd(ix));
        const __m256d fy = _mm256_sub_pd(ys, _mm256_cvtepi32_pd(iy));
        const __m256d gx = _mm256_sub_pd(one, fx), gy = _mm256_sub_pd(one, fy);
        _mm256_store_pd(out.w00 + k, _mm256_mul_pd(_mm256_mul_pd(gx, gy), weight));
        _mm256_store_pd(out.w10 + k, _mm256_mul_pd(_mm256_mul_pd(fx, gy), weight));
        _mm256_store_pd(out.w01 + k, _mm256_mul_pd(_mm256_mul_pd(gx, fy), weight));
        _mm256_store_pd(out.w11 + k, _mm256_mul_pd(_mm256_mul_pd(fx, fy), weight));
        _mm_store_si128(reinterpret_cast<__m128i*>(out.ix3 + k), _mm_add_epi32(_mm_add_epi32(ix, ix), ix));
        _mm_store_si128(reinterpret_cast<__m128i*>(out.iy + k), iy);
        _mm_store_si128(reinterpret_cast<__m128i*>(out.right + k),
                        _mm_and_si128(_mm_cmpgt_epi32(last_column, ix), three));
    }
}

ORVANE_AVX2 inline __m256d load_pixel(const std::uint8_t* p)
{
    std::int32_t bytes;
    std::memcpy(&bytes, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}

// Point k added to the frame pixel whose bytes are `frame` (lane 3 is the
// byte that follows and comes back meaningless); the sum's bytes.
ORVANE_AVX2 inline std::int32_t blend(const layer_plan& plan, const chunk_points& pts, int k, std::int32_t frame)
{
    const std::uint8_t* top = plan.top[pts.iy[k]] + pts.ix3[k];
    const std::uint8_t* below = plan.below[pts.iy[k]] + pts.ix3[k];
    const int right = pts.right[k];
    __m256d sum = _mm256_mul_pd(_mm256_broadcast_sd(pts.w00 + k), load_pixel(top));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(pts.w10 + k), load_pixel(top + right)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(pts.w01 + k), load_pixel(below)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(pts.w11 + k), load_pixel(below + right)));
    __m256d s = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(frame))), sum);
    s = _mm256_min_pd(_mm256_max_pd(s, _mm256_setzero_pd()), _mm256_set1_pd(255));
    const __m128i q = _mm256_cvttpd_epi32(s);
    return _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(q, q), q));
}

// Points first … n − 1 added to the frame pixels from `out` (the pixel of
// point `first`). Each pixel is read
// as 4 bytes but written as 3, so no read overlaps the write before it (that
// would stall every pixel on store forwarding). The last pixel of a row is
// read as 3 bytes too: the byte after it may belong to a row another thread
// draws, or lie past the frame.
ORVANE_AVX2 void blend_points_from(const layer_plan& plan, const chunk_points& pts, int first, int n, bool ends_row,
                                   std::uint8_t* out)
{
    const int whole = ends_row ? n - 1 : n;
    for (int k = first; k < n; ++k, out += 3) {
        std::int32_t frame;
        if (k < whole)
            std::memcpy(&frame, out, 4);
        else
            frame = out[0] | out[1] << 8 | out[2] << 16;
        const std::int32_t sum = blend(plan, pts, k, frame);
        std::memcpy(out, &sum, 2);
        out[2] = static_cast<std::uint8_t>(sum >> 16);
    }
}

ORVANE_AVX2 void blend_points(const layer_plan& plan, const chunk_points& pts, int n, bool ends_row, std::uint8_t* out)
{
    blend_points_from(plan, pts, 0, n, ends_row, out);
}

using blend_points_function = void (*)(const layer_plan&, const chunk_points&, int, bool, std::uint8_t*);

// Frame row j in chunks of columns: the source points of a chunk, then
// their blend into the frame.
ORVANE_AVX2 void draw_row_chunks(const layer_plan& plan, double j, std::ptrdiff_t width, std::uint8_t* row,
                                 blend_points_function blend_chunk)
{
    chunk_points pts;
    for (std::ptrdiff_t i0 = 0; i0 < width; i0 += chunk_columns) {
        const int n = static_cast<int>(std::min<std::ptrdiff_t>(chunk_columns, width - i0));
        find_points(plan, j, i0, n, pts);
        blend_chunk(plan, pts, n, i0 + n == width, row + 3 * i0);
    }
}

ORVANE_AVX2 void draw_row_avx2(const layer_plan& plan, double j, std::ptrdiff_t width, std::uint8_t* row)
{
    draw_row_chunks(plan, j, width, row, blend_points);
}

#define ORVANE_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))
// GCC 12's AVX-512 intrinsics start from an undefined vector that its
// optimiser then reports as maybe uninitialised; nothing here reads one.
// (clang has no such warning.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Two points, k and k + 1, in the eight lanes of one vector: the same lane
// operations in the same order as blend(), so the same bytes.
ORVANE_AVX512 inline __m512d load_pixel_pair(const std::uint8_t* first, const std::uint8_t* second)
{
    std::int32_t a, b;
    std::memcpy(&a, first, 4);
    std::memcpy(&b, second, 4);
    return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b))));
}

ORVANE_AVX512 inline __m512d weight_pair(const double* weights, int k)
{
    return _mm512_permutexvar_pd(_mm512_set_epi64(1, 1, 1, 1, 0, 0, 0, 0),
                                 _mm512_castpd128_pd512(_mm_loadu_pd(weights + k)));
}

// blend_points two pixels at a time; the last pixel of a row, and an odd
// one left, go through blend_points_from.
ORVANE_AVX512 void blend_points_avx512(const layer_plan& plan, const chunk_points& pts, int n, bool ends_row,
                                       std::uint8_t* out)
{
    const int whole = ends_row ? n - 1 : n;
    int k = 0;
    for (; k + 1 < whole; k += 2, out += 6) {
        const std::uint8_t* top0 = plan.top[pts.iy[k]] + pts.ix3[k];
        const std::uint8_t* below0 = plan.below[pts.iy[k]] + pts.ix3[k];
        const std::uint8_t* top1 = plan.top[pts.iy[k + 1]] + pts.ix3[k + 1];
        const std::uint8_t* below1 = plan.below[pts.iy[k + 1]] + pts.ix3[k + 1];
        const int right0 = pts.right[k], right1 = pts.right[k + 1];
        __m512d sum = _mm512_mul_pd(weight_pair(pts.w00, k), load_pixel_pair(top0, top1));
        sum = _mm512_add_pd(sum, _mm512_mul_pd(weight_pair(pts.w10, k), load_pixel_pair(top0 + right0, top1 + right1)));
        sum = _mm512_add_pd(sum, _mm512_mul_pd(weight_pair(pts.w01, k), load_pixel_pair(below0, below1)));
        sum = _mm512_add_pd(sum,
                            _mm512_mul_pd(weight_pair(pts.w11, k), load_pixel_pair(below0 + right0, below1 + right1)));
        __m512d s = _mm512_add_pd(load_pixel_pair(out, out + 3), sum);
        s = _mm512_min_pd(_mm512_max_pd(s, _mm512_setzero_pd()), _mm512_set1_pd(255));
        // Bytes 0-2 and 4-6 are the two pixels; lanes 3 and 7 are dropped.
        const __m128i bytes = _mm256_cvtepi32_epi8(_mm512_cvttpd_epi32(s));
        const __m128i packed = _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 1, 2, 4, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        const std::int32_t low = _mm_cvtsi128_si32(packed);
        const std::int16_t high = static_cast<std::int16_t>(_mm_extract_epi16(packed, 2));
        std::memcpy(out, &low, 4);
        std::memcpy(out + 4, &high, 2);
    }
    blend_points_from(plan, pts, k, n, ends_row, out);
}

ORVANE_AVX512 void draw_row_avx512(const layer_plan& plan, double j, std::ptrdiff_t width, std::uint8_t* row)
{
    draw_row_chunks(plan, j, width, row, blend_points_avx512);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef ORVANE_AVX512
#undef ORVANE_AVX2

using draw_row_function = void (*)(const layer_plan&, double, std::ptrdiff_t, std::uint8_t*);

bool told(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && std::strcmp(value, "1") == 0;
}

// ORVANE_COMPOSE_NO_AVX2=1 takes the plain loop on any processor and
// ORVANE_COMPOSE_NO_AVX512=1 the AVX2 one, so the bytes of each can be
// checked where a wider one would always be chosen.
draw_row_function pick_draw_row()
{
    if (told("ORVANE_COMPOSE_NO_AVX2"))
        return draw_row_plain;
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2"))
        return draw_row_plain;
    if (!told("ORVANE_COMPOSE_NO_AVX512") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        return draw_row_avx512;
    return draw_row_avx2;
}

const draw_row_function draw_row = pick_draw_row();

} // namespace

gil_compose_frame::gil_compose_frame(boost::gil::rgb8_image_t& target) : target_(target) {}

gil_compose_frame::~gil_compose_frame()
{
    if (applies_ > 0 && apply_ns_ > 0)
        orv_log_record(orv_log_info, "[gil_compose_frame] avg fps : ", static_cast<double>(applies_) / (apply_ns_ / 1e9));
}

void gil_compose_frame::clear()
{
    draw(nullptr, 0, true);
}

void gil_compose_frame::apply(const gil_photo_position& position)
{
    draw(&position, 1, false);
}

void gil_compose_frame::compose(const std::vector<gil_photo_position>& layers)
{
    draw(layers.data(), layers.size(), true);
}

void gil_compose_frame::draw(const gil_photo_position* layers, std::size_t count, bool clear_first)
{
    const auto started = std::chrono::steady_clock::now();
    const boost::gil::rgb8_view_t frame = boost::gil::view(target_);
    const std::ptrdiff_t width = frame.width(), height = frame.height();

    std::vector<layer_plan> plans;
    if (width > 0 && height > 0) {
        for (std::size_t l = 0; l < count; ++l)
            if (drawable(layers[l]))
                plans.push_back(make_plan(layers[l], width));
    }
    if (width > 0 && height > 0 && (clear_first || !plans.empty())) {
        if (!workers_ && width * height >= threaded_pixels)
            workers_ = std::make_unique<band_workers>(std::min(available_cpu_count(), max_threads));
        const std::size_t bands = static_cast<std::size_t>((height + band_rows - 1) / band_rows);
        const std::function<void(std::size_t)> work = [&](std::size_t band) {
            const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(band) * band_rows;
            const std::ptrdiff_t end = std::min(height, first + band_rows);
            for (std::ptrdiff_t j = first; j < end; ++j) {
                auto* row = reinterpret_cast<std::uint8_t*>(&frame.row_begin(j)[0]);
                if (clear_first)
                    std::memset(row, 0, static_cast<std::size_t>(width) * 3);
                for (const layer_plan& plan : plans)
                    draw_row(plan, static_cast<double>(j), width, row);
            }
        };
        if (workers_)
            workers_->run(bands, work);
        else
            for (std::size_t band = 0; band < bands; ++band)
                work(band);
    }
    if (count > 0) {
        apply_ns_ += static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count());
        applies_ += count;
    }
}

} // namespace orvane::media::slideshow2
