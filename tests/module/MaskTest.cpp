// The shape masks against pictures worked out on the CPU from the rectangles in the settings:
// both types, both shapes, colour, blur and pixel fills, border lines, keyframes and many masks.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "GeometryTestSupport.h"
#include "PictureReference.h"

namespace Kelpin::Test {
namespace {

using Pixel = std::array<double, 4>;

// One shape as the settings describe it. `rect` is left, top, right, bottom in fractions of the
// frame, top down. In an outside case `method`, `opacity` and `width` are still written to the
// JSON, but the expected picture ignores them in favour of the common ones in `MaskCase`;
// `withFrame` counts in both types.
struct MaskSpec {
    bool ellipse;
    std::string method;  // color, blur or pixelate
    double opacity;
    bool withFrame;
    double width;
    std::array<double, 4> rect;
};

// One setting of the whole effect. `method`, `opacity` and `width` here decide the expected
// picture only when `outside` is true. `masks` must not be empty, since `Reference` reads the
// first value unconditionally.
struct MaskCase {
    bool outside;
    std::string method;
    double opacity;
    double width;
    std::vector<MaskSpec> masks;
};

// The same colours as `#20c040ff` and `#ffffff80` in `ToJson`, for instance 0xc0 = 192 and 0x80 =
// 128; change both places together.
constexpr Pixel kFill{32 / 255.0, 192 / 255.0, 64 / 255.0, 1};
constexpr Pixel kFrame{1, 1, 1, 128 / 255.0};
// Goes to the mask as `blurness` and to the separate blur as `radius`, so that both blur alike.
constexpr double kBlurRadius = 0.1;
constexpr double kPixelSize = 0.8;

// Each mask gets a single key without a time. The doubled braces are fmt's escape for literal
// ones.
std::string ToJson(const MaskCase& c) {
    std::vector<std::string> masks;
    masks.reserve(c.masks.size());
    for (const MaskSpec& m : c.masks) {
        masks.push_back(fmt::format(
            R"({{"shape": "{}", "method": "{}", "opacity": {}, "withFrame": {}, "width": {}, "keys": [{{"rect": [{}]}}]}})",
            m.ellipse ? "ellipse" : "rectangle", m.method, m.opacity, m.withFrame, m.width, fmt::join(m.rect, ",")));
    }
    return fmt::format(
        R"({{"type": "{}", "method": "{}", "opacity": {}, "width": {}, "fillColor": "#20c040ff", "frameColor": "#ffffff80", "blurness": {}, "pixelSize": {}, "masks": [{}]}})",
        c.outside ? "outside" : "inside", c.method, c.opacity, c.width, kBlurRadius, kPixelSize, fmt::join(masks, ","));
}

/// A mask's value: 0 inside the shape, rising across the border band of `band` frame widths to 1.
double MaskValue(const MaskSpec& m, double band, double u, double v, double aspect) {
    // Vertical distances are divided by the aspect to count in frame widths like the horizontal
    // ones. Taking the larger keeps the corners square. Inside, both are negative and clamp to 0.
    // With right edge 0.4 and band 0.0525, the pixel centre at u = 0.40625 gives 0.00625 / 0.0525,
    // about 0.12.
    if (!m.ellipse) {
        const double vertical = std::max(m.rect[1] - v, v - m.rect[3]) / aspect;
        const double horizontal = std::max(m.rect[0] - u, u - m.rect[2]);
        return std::clamp(std::max(vertical, horizontal) / band, 0.0, 1.0);
    }
    const double cx = (m.rect[0] + m.rect[2]) / 2;
    const double cy = (m.rect[1] + m.rect[3]) / 2;
    const double rx = (m.rect[2] - m.rect[0]) / 2;
    const double ry = (m.rect[3] - m.rect[1]) / 2;
    // Distance from the centre relative to an ellipse of half-axes a and b: 1 on its outline, less
    // inside.
    const auto scale = [&](double a, double b) {
        return std::sqrt((u - cx) * (u - cx) / (a * a) + (v - cy) * (v - cy) / (b * b));
    };
    const double inner = scale(rx, ry);
    // The band is in frame widths, so the vertical half-axis grows by band times aspect in frame
    // heights.
    const double outer = scale(rx + band, ry + band * aspect);
    // Also keeps the centre, where both scales are 0, away from the 0 / 0 below.
    if (inner <= 1) {
        return 0;
    }
    // How far the point lies along its ray from the centre, between the two outlines: 0 where
    // `inner` is 1, and 1 where `outer` is 1.
    return std::clamp((inner - 1) * outer / (inner - outer), 0.0, 1.0);
}

/// Square blocks of `pixelSize` x 0.26 of the frame height, each the colour at its grid point;
/// cell positions are rounded to a thousandth first, as the censoring effect does.
Image Pixelated(const Image& input, double pixelSize) {
    const double aspect = static_cast<double>(input.width) / input.height;
    // Passes through single precision on purpose: a cell size kept in double could tip a
    // borderline position into the neighbouring block.
    const double cell = static_cast<float>(static_cast<float>(pixelSize) * 0.26);
    const Uv step{cell / aspect, cell};
    return MapPixels(input, input.width, input.height, [&](double x, double y) -> std::optional<Uv> {
        // Snaps to the nearest multiple of the cell. For a cell of 0.208, 0.3 is 1.442 cells and
        // goes to 0.208, while 0.35 is 1.683 cells and goes to 0.416. Rounding first matters near
        // the halves: 1.4996 becomes 1.5 and so moves up to 2.
        const auto gridPoint = [](double at, double size) {
            const double rounded = std::floor(at / size * 1000 + 0.5) / 1000;
            return size * std::floor(rounded + 0.5);
        };
        return Uv{gridPoint(x / input.width, step.u), gridPoint(y / input.height, step.v)};
    });
}

// Holds references only, so both images must outlive it.
struct Fills {
    const Image& blurred;
    const Image& pixelated;
};

Image Reference(const Image& input, const Fills& fills, const MaskCase& c) {
    const double aspect = static_cast<double>(input.width) / input.height;
    Image result = input;
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            const double u = (x + 0.5) / input.width;
            const double v = (y + 0.5) / input.height;
            std::vector<double> values;
            for (const MaskSpec& m : c.masks) {
                const std::string& method = c.outside ? c.method : m.method;
                const double width = c.outside ? c.width : m.width;
                // The constant 0.0025 keeps the band above zero at width 0, where `MaskValue`
                // would otherwise divide by zero. Width 0.5 gives 0.0525.
                const double band = method == "pixelate" && !c.outside ? 0.0025 : width * 0.1 + 0.0025;
                const double value = MaskValue(m, band, u, v, aspect);
                // Turned into the strength of the fill: inside masks fill where the value is low,
                // outside ones where it is high.
                values.push_back(c.outside ? value : 1 - value);
            }
            // Inside, the strongest mask wins, which unites the shapes; outside, the weakest does,
            // so a pixel within just one shape stays unfilled.
            double status = values[0];
            for (const double value : values) {
                status = c.outside ? std::min(status, value) : std::max(status, value);
            }
            // On a tie the last mask wins. In the second case pixel (10, 4) lies fully in both
            // shapes and takes the rectangle's half-opaque colour, not the ellipse's blur.
            // Comparing doubles exactly is sound, and the loop ends, because `status` is a copy of
            // one of the values.
            std::size_t chosen = values.size() - 1;
            while (values[chosen] != status) {
                --chosen;
            }
            const MaskSpec& m = c.masks[chosen];
            const std::string& method = c.outside ? c.method : m.method;
            const Pixel fill = method == "blur"       ? ToUnit(fills.blurred.At(x, y))
                               : method == "pixelate" ? ToUnit(fills.pixelated.At(x, y))
                                                      : kFill;
            const double opacity = c.outside ? c.opacity : m.opacity;
            Pixel color = MixRgba(ToUnit(input.At(x, y)), fill, status * opacity);
            // The line peaks in the middle of the band, where the sine is 1, and fades to both
            // edges. It is laid over the fill and does not depend on the mask's opacity.
            if (m.withFrame && status > 0.0001 && status < 0.9999) {
                color = MixRgba(color, kFrame, std::sin(M_PI * status));
            }
            for (std::size_t i = 0; i < 4; ++i) {
                result.rgba[(static_cast<std::size_t>(y) * input.width + x) * 4 + i] = ToByte(color[i]);
            }
        }
    }
    return result;
}

TEST(EffectMask, FillsInsideOrOutsideRectanglesAndEllipses) {
    const Image input = Pattern(16, 8);
    // Blurred by the library's own effect, so this test checks where the mask puts the blur, not
    // the blur itself.
    const Image blurred =
        Render("EffectBlurGaussian", fmt::format(R"({{"radius": {}, "fastImpl": true}})", kBlurRadius), input);
    const Image pixelated = Pixelated(input, kPixelSize);
    std::vector<MaskSpec> many;
    many.reserve(12);
    for (int i = 0; i < 12; ++i) {
        // Shapes 0.05 wide, one every twelfth of the frame, each third one an ellipse; the gaps
        // are wider than the 0.0025 band, so they do not touch.
        many.push_back({i % 3 == 0, "color", 1, false, 0, {i / 12.0, 0.25, (i + 0.6) / 12.0, 0.75}});
    }
    const MaskCase cases[] = {
        // Own fills inside; a point-centred ellipse (its centre on a pixel centre) and a framed one.
        {false,
         "color",
         1,
         0,
         {{false, "color", 1, false, 0.5, {0.1, 0.2, 0.4, 0.7}},
          {true, "color", 0.6, true, 1, {0.5, 0.1, 0.9, 0.9}},
          {true, "color", 1, false, 0.2, {0.0625, 0.0625, 0.25, 0.3125}}}},
        {false,
         "color",
         1,
         0,
         {{true, "blur", 1, false, 0.3, {0.2, 0.1, 0.7, 0.8}},
          {false, "color", 0.5, true, 0.8, {0.6, 0.5, 0.95, 0.95}}}},
        // One fill outside every shape.
        {true,
         "color",
         1,
         0,
         {{false, "blur", 1, false, 0, {0.1, 0.2, 0.4, 0.7}}, {true, "blur", 1, false, 0, {0.5, 0.1, 0.9, 0.9}}}},
        {true, "blur", 0.7, 0.6, {{true, "color", 1, false, 0, {0.3, 0.2, 0.7, 0.8}}}},
        // Pixels inside keep a hard edge whatever their width; outside they take the common width.
        {false,
         "color",
         1,
         0,
         {{false, "pixelate", 1, true, 0.8, {0.1, 0.2, 0.55, 0.9}},
          {true, "blur", 1, false, 0.2, {0.5, 0.1, 0.95, 0.7}}}},
        {true, "pixelate", 0.8, 0.4, {{false, "color", 1, false, 0, {0.3, 0.25, 0.7, 0.75}}}},
        // More masks than the shader pieces of old.
        {false, "color", 1, 0, many},
    };
    for (const MaskCase& c : cases) {
        const std::string json = ToJson(c);
        EXPECT_TRUE(PixelsNear(Render("EffectMask", json, input), Reference(input, {blurred, pixelated}, c), 2))
            << json;
    }
}

TEST(EffectMask, MasksMoveBetweenTheirKeysAndExistOnlyWithinThem) {
    const Image input = Pattern(16, 8, 3);
    const std::string json = R"({"type": "inside", "fillColor": "#20c040ff", "masks": [
        {"shape": "rectangle", "method": "color", "width": 0.2,
         "keys": [{"at": 0, "rect": [0, 0, 0.25, 0.5]}, {"at": 1, "rect": [0.5, 0.5, 1, 1]}]},
        {"shape": "ellipse", "method": "color", "keys": [{"at": 0.6, "rect": [0, 0, 1, 1]}, {"at": 0.9, "rect": [0, 0, 1, 1]}]}]})";
    // Half-way between the two keys: the right edge, for example, is (0.25 + 1) / 2 = 0.625. The
    // ellipse is left out because its first key comes at 0.6. No mask blurs or pixelates, so the
    // input can stand in for both fills.
    const MaskCase halfway{false, "color", 1, 0, {{false, "color", 1, false, 0.2, {0.25, 0.25, 0.625, 0.75}}}};
    EXPECT_TRUE(
        PixelsNear(Render("EffectMask", json, input, {.progress = 0.5}), Reference(input, {input, input}, halfway), 2));
    // Before its first key and after its last, neither mask exists.
    const std::string later =
        R"({"masks": [{"keys": [{"at": 0.6, "rect": [0, 0, 1, 1]}, {"at": 0.9, "rect": [0, 0, 1, 1]}]}]})";
    // Tolerance 0: without a mask the picture must come through unchanged to the last bit.
    EXPECT_TRUE(PixelsNear(Render("EffectMask", later, input, {.progress = 0.3}), input, 0));
    EXPECT_TRUE(PixelsNear(Render("EffectMask", later, input, {.progress = 0.95}), input, 0));
}

TEST(EffectMask, RefusesMalformedMasks) {
    // In turn: no keys at all, an unknown shape, and keys whose times run backwards.
    for (const std::string json : {R"({"masks": [{"keys": []}]})", R"({"masks": [{"shape": "star", "keys": [{}]}]})",
                                   R"({"masks": [{"keys": [{"at": 0.5}, {"at": 0.2}]}]})"}) {
        EXPECT_THROW(MakeEffect("EffectMask", json), std::invalid_argument) << json;
    }
    std::string tooMany = R"({"masks": [)";
    // 33 masks are refused, whereas the 12 of the fill test are drawn.
    for (int i = 0; i < 33; ++i) {
        tooMany += std::string(i == 0 ? "" : ",") + R"({"keys": [{}]})";
    }
    EXPECT_THROW(MakeEffect("EffectMask", tooMany + "]}"), std::invalid_argument);
}

}  // namespace
}  // namespace Kelpin::Test
