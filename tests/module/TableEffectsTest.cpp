// The colour curves and the 3-D lookup table against interpolation worked out on the CPU, and the
// rule that a table is uploaded once while its object stays the same.
#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "ColorReference.h"
#include "TestHost.h"
#include "settings/color/TableSettings.h"

namespace Kelpin::Test {
namespace {

using Proc::CurveType;
using Proc::Curve::CurvePoints;
using Proc::LUT::LUTTable;

// Works out in doubles what the effect should give. The values lie evenly over the domain and the
// result runs straight between neighbours. With values 0.2, 0.9, 0.4 over 0.25 to 0.75 the step is
// 0.25, so 0.3 sits at position 0.2 and gives 0.2 * 0.8 + 0.9 * 0.2 = 0.34. The curve needs at
// least one value, since size() - 1 wraps round on an empty one.
double Interpolate(const CurvePoints& curve, double color) {
    const std::size_t last = curve.values.size() - 1;
    // A single value is a constant; going on would divide by zero when the step is worked out.
    if (last == 0) {
        return curve.values[0];
    }
    const double step = (curve.domain[1] - curve.domain[0]) / static_cast<double>(last);
    // Clamping comes first, so colours outside the domain take the end values and the position is
    // never negative when it is cast to an unsigned index.
    const double position = (std::clamp<double>(color, curve.domain[0], curve.domain[1]) - curve.domain[0]) / step;
    const auto lower = static_cast<std::size_t>(position);
    // At the top of the domain the position equals last, and reading lower + 1 would run past the
    // end.
    if (lower >= last) {
        return curve.values[last];
    }
    const double fraction = position - static_cast<double>(lower);
    return curve.values[lower] * (1 - fraction) + curve.values[lower + 1] * fraction;
}

// Each colour channel goes through its own curve, then through the Rgb curve; alpha is left as it
// was. With a flat 0.6 on blue and the 0.25 to 0.75 curve as master, blue becomes 0.6, then
// position 1.4 and 0.9 * 0.6 + 0.4 * 0.4 = 0.7.
Rgba ApplyCurves(const Proc::CurveMap& curves, const Rgba& c) {
    Rgba out = c;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        // Relies on Red, Green and Blue having the enum values 1, 2 and 3, in the order of the
        // pixel's channels.
        if (const auto found = curves.find(static_cast<CurveType>(channel + 1)); found != curves.end()) {
            out[channel] = Interpolate(*found->second, out[channel]);
        }
        // Reads out[channel], not c[channel], so the master sees what the channel's own curve
        // produced. Swapping the two steps changes the result for curves that do not commute.
        if (const auto found = curves.find(CurveType::Rgb); found != curves.end()) {
            out[channel] = Interpolate(*found->second, out[channel]);
        }
    }
    return out;
}

// Every call makes a new object, even for equal values. The upload tests depend on this, because
// there the object's identity matters and not its contents.
std::shared_ptr<CurvePoints> MakeCurve(std::vector<float> values, float low = 0, float high = 1) {
    return std::make_shared<CurvePoints>(CurvePoints{{low, high}, std::move(values)});
}

Proc::SettingsEffectColorCurves Curves(Proc::CurveMap curves) {
    Proc::SettingsEffectColorCurves settings;
    settings.curves = std::move(curves);
    return settings;
}

TEST(EffectColorCurves, MapsEachChannelThenAllThroughTheMaster) {
    // The curves differ in what they stress: number of points, a falling slope, a domain narrower
    // than 0 to 1, and a single value that ignores its input.
    const auto sCurve = MakeCurve({0, 0.05F, 0.2F, 0.5F, 0.8F, 0.95F, 1});
    const auto dim = MakeCurve({0.1F, 0.3F, 0.35F, 0.9F});
    const auto invert = MakeCurve({1, 0});
    const auto narrow = MakeCurve({0.2F, 0.9F, 0.4F}, 0.25F, 0.75F);
    const auto flat = MakeCurve({0.6F});
    // The fourth case has all four curves at once. In the last one red and green have no curve of
    // their own and go through the master alone.
    const std::vector<Proc::CurveMap> cases{
        {{CurveType::Rgb, sCurve}},
        {{CurveType::Red, dim}},
        {{CurveType::Green, invert}, {CurveType::Blue, narrow}},
        {{CurveType::Rgb, dim}, {CurveType::Red, sCurve}, {CurveType::Green, invert}, {CurveType::Blue, narrow}},
        {{CurveType::Blue, flat}, {CurveType::Rgb, narrow}},
    };
    const Image input = Pattern(9, 7);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto settings = Curves(cases[i]);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorCurves", settings, input), input.Map([&](const Rgba& c) {
            return ApplyCurves(cases[i], c);
        }))) << "case "
             << i;
    }
}

/// Renders frames through one effect object, so that its cache lives from frame to frame.
class OneEffect {
public:
    explicit OneEffect(const std::string& classId)
        : effect_(Factory().CreateOneInputEffect(classId, Proc::ImplNames::OGL, nullptr)) {}

    // Sets the settings again on every call, as a caller would per frame, and uploads a fresh copy
    // of the input. Only effect_ outlives the call, so anything remembered between frames sits
    // there. The result is read through the same pointer that was handed to Process.
    Image Render(const Proc::Settings& settings, const Image& input) {
        effect_->SetSettings(settings);
        boost::intrusive_ptr<Proc::IDataVideo> data = Upload(input);
        effect_->Process(data);
        return Download(data);
    }

private:
    boost::intrusive_ptr<Proc::IOneInputEffectVideo> effect_;
};

// Runs four frames through one effect: a first one, one after the curve was altered in place, one
// with a new curve object, and one with the red curve gone.
TEST(EffectColorCurves, UploadsACurveOnceWhileItsObjectStays) {
    const Image input = Pattern(6, 4);
    const auto red = MakeCurve({0.2F, 0.4F, 1});
    const auto master = MakeCurve({1, 0.5F});
    OneEffect effect("EffectColorCurves");
    const auto settings = Curves({{CurveType::Red, red}, {CurveType::Rgb, master}});
    const Image first = effect.Render(settings, input);
    EXPECT_TRUE(PixelsNear(first, input.Map([&](const Rgba& c) { return ApplyCurves(settings.curves, c); })));

    // The objects are shared and meant to be read-only; changing one in place shows whether it is
    // uploaded again.
    const std::vector<float> before = red->values;
    // The number of values stays at three, so only the contents differ. A new upload would show
    // clearly: red 0 gave 0.2 and then 0.9 through the master, but would now give 1 and then 0.5.
    red->values = {1, 0, 0};
    // Tolerance 0 asks for the very same pixels as the first frame, which proves that the altered
    // values were not read.
    EXPECT_TRUE(PixelsNear(effect.Render(settings, input), first, 0));

    // Same values as the altered curve but in a new object, so this time they must reach the
    // picture. The master keeps its object.
    const auto renewed = Curves({{CurveType::Red, MakeCurve(red->values)}, {CurveType::Rgb, master}});
    EXPECT_TRUE(PixelsNear(effect.Render(renewed, input),
                           input.Map([&](const Rgba& c) { return ApplyCurves(renewed.curves, c); })));
    // Dropping a curve leaves only the master in the program.
    const auto masterOnly = Curves({{CurveType::Rgb, master}});
    EXPECT_TRUE(PixelsNear(effect.Render(masterOnly, input),
                           input.Map([&](const Rgba& c) { return ApplyCurves(masterOnly.curves, c); })));
}

// Bad curves are refused at two points: while JSON is read, with std::invalid_argument, and at
// rendering for maps built directly in C++.
TEST(EffectColorCurves, RefusesCurvesItCannotUse) {
    Proc::SettingsEffectColorCurves settings;
    // All reads go into the one settings object, so anything left behind by a failed read would
    // show in the checks that follow.
    const auto read = [&](const std::string& json) {
        settings.Deserialize(Core::Property(Core::Property::Json::parse(json)));
    };
    // In turn: an unknown channel name, an empty value list, no value list, a domain of zero
    // width, and a value that is not a number.
    for (const std::string json :
         {R"({"curves": {"purple": {"values": [0, 1]}}})", R"({"curves": {"red": {"values": []}}})",
          R"({"curves": {"red": {}}})", R"({"curves": {"red": {"domain": [0.5, 0.5], "values": [0, 1]}}})",
          R"({"curves": {"red": {"values": [0, "x"]}}})"}) {
        EXPECT_THROW(read(json), std::invalid_argument) << json;
        // A failed read must leave no partly filled map, even when the fault is only in the second
        // value as in the last case.
        EXPECT_TRUE(settings.curves.empty()) << json;
    }
    read(R"({"curves": {"green": {"domain": [0.1, 0.9], "values": [0, 0.3, 1]}}})");
    // Stops the test here on failure, because at() below would throw if green were absent.
    ASSERT_EQ(settings.curves.size(), 1U);
    EXPECT_EQ(settings.curves.at(CurveType::Green)->values, (std::vector<float>{0, 0.3F, 1}));

    // What C++ callers may assign is refused when the frame renders.
    const Image input = Pattern(3, 2);
    // An enum value that names no curve, a curve without values, and a null pointer.
    const std::vector<Proc::CurveMap> refused{{{static_cast<CurveType>(4), MakeCurve({0, 1})}},
                                              {{CurveType::Red, MakeCurve({})}},
                                              {{CurveType::Blue, nullptr}}};
    for (const auto& curves : refused) {
        EXPECT_THROW(RenderOneInput("EffectColorCurves", Curves(curves), input), std::exception);
    }
}

using Entry = std::array<double, 3>;
using TableFunction = std::function<Entry(double, double, double)>;

// Samples the function on an even grid from 0 to 1, with red running fastest and blue slowest.
// At() relies on that order. The size must be at least 2: with 1, last is 0 and the coordinates
// become 0 / 0.
std::shared_ptr<LUTTable> MakeTable(uint32_t size, const TableFunction& function) {
    auto table = std::make_shared<LUTTable>();
    table->size = size;
    for (uint32_t b = 0; b < size; ++b) {
        for (uint32_t g = 0; g < size; ++g) {
            for (uint32_t r = 0; r < size; ++r) {
                const double last = size - 1;
                const Entry e = function(r / last, g / last, b / last);
                table->entries.push_back(
                    {static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2])});
            }
        }
    }
    return table;
}

// Inverse of the order in MakeTable: for size 3, r 1, g 2, b 0 is entry 1 + 3 * 2 = 7. The
// coordinates are not checked here; Lookup keeps them within 0 to n - 1.
Entry At(const LUTTable& table, int r, int g, int b) {
    const auto n = static_cast<int>(table.size);
    const int index = r + n * g + n * n * b;
    const auto& e = table.entries[static_cast<std::size_t>(index)];
    return {e[0], e[1], e[2]};
}

Entry Lookup(const LUTTable& table, Proc::LUTInterpolation mode, const Rgba& c) {
    const int n = static_cast<int>(table.size);
    std::array<double, 3> q{};
    for (std::size_t i = 0; i < 3; ++i) {
        q[i] = std::clamp(c[i], 0.0, 1.0) * (n - 1);
    }
    if (mode == Proc::LUTInterpolation::Nearest) {
        // Halves go up: 1.5 gives 2 and 2.5 gives 3. The clamp above keeps the result at n - 1 or
        // below.
        const auto index = [](double value) { return static_cast<int>(std::floor(value + 0.5)); };
        return At(table, index(q[0]), index(q[1]), index(q[2]));
    }
    std::array<int, 3> lower{};
    std::array<double, 3> f{};
    for (std::size_t i = 0; i < 3; ++i) {
        // A full channel belongs to the last cell with fraction 1. For size 5, value 4 gives lower
        // 3; lower 4 would make the far corner read index 5, outside the grid.
        lower[i] = std::min(static_cast<int>(q[i]), n - 2);
        f[i] = q[i] - lower[i];
    }
    const auto v = [&](int dr, int dg, int db) { return At(table, lower[0] + dr, lower[1] + dg, lower[2] + db); };
    Entry out{};
    if (mode == Proc::LUTInterpolation::Trilinear) {
        for (std::size_t k = 0; k < 3; ++k) {
            double sum = 0;
            // The bits of corner pick the near or far side per axis: 5 is binary 101, so far in
            // red and blue, near in green. The eight weights add up to 1.
            for (int corner = 0; corner < 8; ++corner) {
                const int dr = corner & 1;
                const int dg = (corner >> 1) & 1;
                const int db = (corner >> 2) & 1;
                const double weight =
                    (dr != 0 ? f[0] : 1 - f[0]) * (dg != 0 ? f[1] : 1 - f[1]) * (db != 0 ? f[2] : 1 - f[2]);
                sum += weight * v(dr, dg, db)[k];
            }
            out[k] = sum;
        }
        return out;
    }
    // Walk from the cell's first corner to its last, along the axes by falling fraction.
    std::array<std::size_t, 3> order{0, 1, 2};
    // Equal fractions may come in either order: the corner between them cancels out of the sum.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f[a] > f[b]; });
    std::array<int, 3> step{0, 0, 0};
    Entry previous = v(0, 0, 0);
    out = previous;
    for (const std::size_t axis : order) {
        step[axis] = 1;
        const Entry next = v(step[0], step[1], step[2]);
        for (std::size_t k = 0; k < 3; ++k) {
            // With fractions 0.2, 0.7, 0.5 the walk goes green, blue, red. The four corners passed
            // then weigh 0.3, 0.2, 0.3 and 0.2, which add up to 1.
            out[k] += f[axis] * (next[k] - previous[k]);
        }
        previous = next;
    }
    return out;
}

Proc::SettingsEffectLUT Lut(std::shared_ptr<const LUTTable> table, Proc::LUTInterpolation mode, float intensity = 1) {
    Proc::SettingsEffectLUT settings;
    settings.table = std::move(table);
    settings.interpolation = mode;
    settings.intensity = intensity;
    return settings;
}

// The looked-up colour is clamped after interpolation and before mixing, so entries above 1 still
// count in full between grid points. Intensity 0 would give the input back and 1 the table's
// colour; alpha is the input's.
Rgba Expected(const Proc::SettingsEffectLUT& settings, const Rgba& c) {
    const Entry e = Lookup(*settings.table, settings.interpolation, c);
    Rgba out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double result = std::clamp(e[i], 0.0, 1.0);
        out[i] = c[i] + (result - c[i]) * settings.intensity;
    }
    out[3] = c[3];
    return out;
}

// Curved and mixing the channels, so that the modes give different results and swapped axes show
// up. At white the red output is 0.8 + 0.3 = 1.1, which also exercises the clamp.
Entry Bent(double r, double g, double b) {
    return {r * r * 0.8 + 0.3 * b * g, std::sqrt(g) * (0.6 + 0.4 * r), 1 - 0.7 * b + 0.5 * r * g * b};
}

TEST(EffectLUT, InterpolatesANonLinearTableInAllThreeModes) {
    using Mode = Proc::LUTInterpolation;
    const auto small = MakeTable(5, Bent);
    const auto large = MakeTable(17, Bent);
    // Covers a coarse and a finer grid, a partial intensity, and size 2, where the whole cube is a
    // single cell.
    const std::vector<Proc::SettingsEffectLUT> cases{
        Lut(small, Mode::Nearest),   Lut(small, Mode::Trilinear),         Lut(small, Mode::Tetrahedral),
        Lut(large, Mode::Trilinear), Lut(large, Mode::Tetrahedral, 0.4F), Lut(MakeTable(2, Bent), Mode::Tetrahedral),
    };
    Image input = Pattern(11, 9);
    // White and black take the last and the first entry.
    input.rgba[0] = input.rgba[1] = input.rgba[2] = 255;
    // A pixel takes four bytes, so indices 4 to 6 are the colour of the second pixel; its alpha at
    // index 7 stays as the pattern has it.
    input.rgba[4] = input.rgba[5] = input.rgba[6] = 0;
    for (const auto& settings : cases) {
        const auto context = fmt::format("size {} mode {} intensity {}", settings.table->size,
                                         static_cast<int>(settings.interpolation), settings.intensity);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectLUT", settings, input), input.Map([&](const Rgba& c) {
            return Expected(settings, c);
        }))) << context;
    }
}

TEST(EffectLUT, UploadsATableOnceWhileItsObjectStays) {
    const Image input = Pattern(6, 4);
    auto table = MakeTable(3, Bent);
    OneEffect effect("EffectLUT");
    const auto settings = Lut(table, Proc::LUTInterpolation::Trilinear);
    const Image first = effect.Render(settings, input);
    EXPECT_TRUE(PixelsNear(first, input.Map([&](const Rgba& c) { return Expected(settings, c); })));

    const auto inverted = MakeTable(3, [](double r, double g, double b) { return Entry{1 - r, 1 - g, 1 - b}; });
    // settings shares this table object, so the effect is handed changed entries behind an
    // unchanged pointer.
    table->entries = inverted->entries;
    EXPECT_TRUE(PixelsNear(effect.Render(settings, input), first, 0));

    // A new object with the inverted entries. That table is linear, where trilinear and
    // tetrahedral agree, so the change of mode does not alter the expected colours.
    auto copy = std::make_shared<LUTTable>(*table);
    const auto renewed = Lut(copy, Proc::LUTInterpolation::Tetrahedral);
    EXPECT_TRUE(
        PixelsNear(effect.Render(renewed, input), input.Map([&](const Rgba& c) { return Expected(renewed, c); })));
    // Without a table the picture passes unchanged.
    EXPECT_TRUE(PixelsNear(effect.Render(Proc::SettingsEffectLUT{}, input), input, 0));
}

TEST(EffectLUT, RefusesTablesItCannotUse) {
    Proc::SettingsEffectLUT settings;
    const auto read = [&](const std::string& json) {
        settings.Deserialize(Core::Property(Core::Property::Json::parse(json)));
    };
    // In turn: a size below 2, two entries where size 2 needs eight, an entry with two numbers, a
    // table that is not an object, and an unknown mode name.
    for (
        const std::string json :
        {R"({"table": {"size": 1, "entries": [[0, 0, 0]]}})",
         R"({"table": {"size": 2, "entries": [[0, 0, 0], [1, 1, 1]]}})",
         R"({"table": {"size": 2, "entries": [[0, 0], [1, 1, 1], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]]}})",
         R"({"table": [1, 2, 3]})", R"({"interpolation": "cubic"})"}) {
        EXPECT_THROW(read(json), std::invalid_argument) << json;
        EXPECT_FALSE(settings.table) << json;
    }
    read(
        R"({"table": {"size": 2, "entries": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0], [0, 0, 1], [1, 0, 1], [0, 1, 1], [1, 1, 1]]}, "interpolation": "tetrahedral"})");
    ASSERT_TRUE(settings.table);
    // Entry 3 is r 1, g 1, b 0, which fixes red as the fastest axis in JSON too.
    EXPECT_EQ(settings.table->entries[3], (std::array<float, 3>{1, 1, 0}));

    const Image input = Pattern(3, 2);
    // One entry is the right count for size 1, so the size alone is the reason to refuse it.
    auto tooSmall = std::make_shared<LUTTable>(LUTTable{1, {{0.5F, 0.5F, 0.5F}}});
    auto uneven = MakeTable(3, Bent);
    // Leaves 26 entries where size 3 needs 27.
    uneven->entries.pop_back();
    for (const auto& table : {tooSmall, uneven}) {
        EXPECT_THROW(RenderOneInput("EffectLUT", Lut(table, Proc::LUTInterpolation::Trilinear), input), std::exception);
    }
    // The table is valid here, so the refusal has to come from the mode.
    EXPECT_THROW(RenderOneInput("EffectLUT", Lut(MakeTable(2, Bent), static_cast<Proc::LUTInterpolation>(3)), input),
                 std::exception);
}

}  // namespace
}  // namespace Kelpin::Test
