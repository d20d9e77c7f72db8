/*
 * Generates one GLSL main per combination of base motion, direction rule and slice type, and feeds
 * those programs their uniforms. The generated main finds the slice number of a pixel, picks a
 * direction for that slice, shifts the progress in time and then calls the inherited body's
 * FramePixelForProgress. Grid types look their numbers up in a texture kept in the caller's
 * SliceShaderOglCache, the other types compute them from the coordinate. UpdateNumberingMatrix
 * therefore has to run before SetUniforms, which binds that texture. The program table is filled
 * once, and its objects are shared by the transitions that look them up.
 */
#include "transitions/sweep/SliceShader.h"

#include <cmath>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "framework/Errors.h"

namespace Kelpin::Ogl {
namespace {

using SlicesType = Proc::SettingsTransitionSlice::SlicesType;
using Rule = Proc::SettingsTransitionSlice::SlicesDirectionRule;
using Kind = Proc::SettingsTransitionSlice::BaseTransitionType;

// Slice numbers of the grid are stored as number / 65025 (255 x 255, the most cells) and read
// back exactly by rounding.
constexpr int kLargestGridSide = 255;
// The root is truncated, so 65535 still gives side 255, while 65536 gives 256 and is refused.
constexpr int kLargestGridCount = 65535;
constexpr float kNumberScale = 65025.0F;
// SliceShaderTable walks the values from 0 up to these two bounds; an enumerator at or past its
// bound gets no program, and looking it up finds nothing.
constexpr int32_t kTypeCount = 11;
constexpr int32_t kRuleCount = 4;

constexpr int32_t Type(SlicesType type) {
    return static_cast<int32_t>(type);
}

template <class T>
constexpr Kind KindOf() {
    return std::is_same_v<T, WhipeShader> ? Kind::Whipe : Kind::MotionSpin;
}

// Reading the matrix with x and y swapped turns numbering along rows into numbering along columns:
// in a 3 x 3 row-major grid the cell at column 1, row 0 reads 1 normally and 3 when swapped. One
// matrix layout thus serves both variants.
bool Transposed(int32_t type) {
    return type == Type(SlicesType::GridByColumns) || type == Type(SlicesType::SpiralByColumns);
}

// Returns the statements inside SliceNumberForPixel, where `xy` runs from 0 to 1 across the frame.
// The result may exceed the slice count, since the generated main clamps it.
std::string SliceNumberSource(int32_t type) {
    switch (static_cast<SlicesType>(type)) {
        case SlicesType::Rings:
            // Distance is measured in frame heights, so rings stay round on wide frames. With 5
            // slices a ring is 0.1 wide: a distance of 0.23 gives int(2.3 + 0.5) = 2. Ring 0 is a
            // disc of half that width.
            return R"glsl(    vec2 square = vec2(xy.x / xAspectRatio, xy.y);
    vec2 centre = vec2(0.5 / xAspectRatio, 0.5);
    return int(length(square - centre) / (0.5 / slicesCount) + 0.5);
)glsl";
        case SlicesType::Rows:
            return "    return int(xy.y / (1.0 / slicesCount));\n";
        case SlicesType::Columns:
            return "    return int(xy.x / (1.0 / slicesCount));\n";
        case SlicesType::SlopedRows:
            // Over the frame the bracket runs from about 0.13 (x = 1, y = 0) to 1.33 (x = 0, y =
            // 1), so the numbers are 0, 1 and 2. SetCommonSliceVariables relies on this when it
            // fixes the count at 3.
            return "    return int((xy.y - xy.x / 5.0 + 1.0 / 3.0) / 0.5);\n";
        case SlicesType::SlopedColumns:
            return "    return int((xy.x - xy.y / 5.0 + 1.0 / 3.0) / 0.5);\n";
        case SlicesType::DiagonalHalves:
            return "    return xy.x - xy.y < 0.0 ? 0 : 1;\n";
        case SlicesType::AntiDiagonalHalves:
            return "    return 1.0 - xy.x - xy.y < 0.0 ? 0 : 1;\n";
        default:
            // Adding 0.5 before the truncation keeps a value that comes back slightly low, such as
            // 6.9999, from becoming 6.
            return fmt::format("    return int(texture2D(sliceNumberingMatrix, {}).r * 65025.000000 + 0.5);\n",
                               Transposed(type) ? "xy.yx" : "xy");
    }
}

// The doubled braces are fmt escapes for the literal braces of the GLSL; the single pairs take the
// two direction expressions.
std::string EvenOdd(const std::string& even, const std::string& odd) {
    return fmt::format(
        "    if (mod(float(sliceNumber), 2.0) == 0.0) {{\n        direction = {};\n    }} else {{\n"
        "        direction = {};\n    }}\n",
        even, odd);
}

std::string SetDirectionSource(Kind kind, int32_t rule, int32_t type) {
    // With an empty SetDirection the global `direction` keeps the `_direction` uniform that main
    // assigned, and SetUniforms has already put the sign of the reversal into it.
    if (rule == static_cast<int32_t>(Rule::Same) || rule == static_cast<int32_t>(Rule::Reversed)) {
        return "";
    }
    // A spin has only two senses, so its `direction` is a float and the four-way rule also falls
    // back to alternating by even and odd numbers.
    if (kind == Kind::MotionSpin) {
        return EvenOdd("-1.0", "1.0");
    }
    const bool halves = type == Type(SlicesType::DiagonalHalves) || type == Type(SlicesType::AntiDiagonalHalves);
    // Two halves cannot show four ways, so they go on to the even and odd pairs below.
    if (rule == static_cast<int32_t>(Rule::FourWays) && !halves) {
        return R"glsl(    float way = mod(float(sliceNumber), 4.0);
    if (way == 1.0) {
        direction = vec2(1.0, 0.0);
    } else if (way == 2.0) {
        direction = vec2(-1.0, 0.0);
    } else if (way == 3.0) {
        direction = vec2(0.0, 1.0);
    } else {
        direction = vec2(0.0, -1.0);
    }
)glsl";
    }
    if (type == Type(SlicesType::Columns) || type == Type(SlicesType::SlopedColumns)) {
        return EvenOdd("vec2(0.0, -1.0)", "vec2(0.0, 1.0)");
    }
    // For the halves both vectors run parallel to the dividing line: x = y here, x + y = 1 in the
    // next case.
    if (type == Type(SlicesType::DiagonalHalves)) {
        return EvenOdd("vec2(-1.0, -1.0)", "vec2(1.0, 1.0)");
    }
    if (type == Type(SlicesType::AntiDiagonalHalves)) {
        return EvenOdd("vec2(1.0, -1.0)", "vec2(-1.0, 1.0)");
    }
    return EvenOdd("vec2(-1.0, 0.0)", "vec2(1.0, 0.0)");
}

}  // namespace

bool IsGridType(int32_t type) {
    return type == Type(SlicesType::Grid) || type == Type(SlicesType::GridByColumns) ||
           type == Type(SlicesType::Spiral) || type == Type(SlicesType::SpiralByColumns);
}

// Truncates the square root, so a count of 10 gives side 3 and 9 cells. Zero and negative counts
// are raised to 4 before the root is taken. Both the matrix and the slicesCount uniform take their
// side from here, which keeps them in step.
int GridSide(int32_t count) {
    // The shader and the matrix agree on at least 2 x 2 cells.
    constexpr int32_t kFewestCells = 4;
    const auto side = static_cast<int64_t>(std::sqrt(static_cast<double>(std::max(count, kFewestCells))));
    if (side > kLargestGridSide) {
        THROW_EFFECT_EXCEPTION_AS(
            "Slices count in square modes must be not greater than " + std::to_string(kLargestGridCount),
            "SetCommonSliceVariables");
    }
    return static_cast<int>(side);
}

std::vector<int> RowMajorNumbers(int side) {
    std::vector<int> numbers(static_cast<std::size_t>(side) * side);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = static_cast<int>(i);
    }
    return numbers;
}

// For side 3 the rows are 1 2 3, 8 9 4 and 7 6 5. The walk goes straight on until the next cell is
// outside or taken, then turns right, down, left, up in turn.
std::vector<int> SpiralNumbers(int side) {
    std::vector<int> numbers(static_cast<std::size_t>(side) * side, 0);
    constexpr std::array<int, 4> kRowStep{0, 1, 0, -1};
    constexpr std::array<int, 4> kColumnStep{1, 0, -1, 0};
    const auto at = [&](int row, int column) -> int& {
        const int index = row * side + column;
        return numbers[static_cast<std::size_t>(index)];
    };
    // Zero marks a cell not yet numbered, which is why the spiral has to count from 1.
    const auto free = [&](int row, int column) {
        return row >= 0 && row < side && column >= 0 && column < side && at(row, column) == 0;
    };
    int row = 0;
    // Starting one cell left of the grid makes the first step land on row 0, column 0.
    int column = -1;
    std::size_t heading = 0;
    for (int k = 1; k <= side * side; ++k) {
        // One turn is enough: while cells remain, the next heading of an inward spiral leads to a
        // free one.
        if (!free(row + kRowStep[heading], column + kColumnStep[heading])) {
            heading = (heading + 1) % 4;
        }
        row += kRowStep[heading];
        column += kColumnStep[heading];
        at(row, column) = k;
    }
    return numbers;
}

// Does nothing while count and type match the last build. For types without a grid it only records
// them and leaves the matrix as it was; coming back to a grid type then differs from the record
// and builds anew.
void UpdateNumberingMatrix(SliceShaderOglCache& cache, const Proc::SettingsTransitionSlice& settings) {
    const int32_t count = settings.GetSlicesCount();
    const int32_t type = Type(settings.GetSlicesType());
    if (cache.initialized && cache.builtForCount == count && cache.builtForType == type) {
        return;
    }
    if (IsGridType(type)) {
        const int side = GridSide(count);
        const bool spiral = type == Type(SlicesType::Spiral) || type == Type(SlicesType::SpiralByColumns);
        const std::vector<int> numbers = spiral ? SpiralNumbers(side) : RowMajorNumbers(side);
        std::vector<float> cells(numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            cells[i] = static_cast<float>(numbers[i]) / kNumberScale;
        }
        TexturePtr matrix = Texture::Create(side, side, GL_R32F);
        matrix->Upload(GL_RED, GL_FLOAT, cells.data());
        cache.matrix = matrix;
    }
    // Recorded last, so that a count refused by GridSide leaves the cache describing what it
    // really holds.
    cache.initialized = true;
    cache.builtForCount = count;
    cache.builtForType = type;
}

// The name set here replaces the one from the base constructor. It carries the whole key, so the
// programs of different keys are registered under different names.
template <class T>
SliceShader<T>::SliceShader(int32_t rule, int32_t type) : key_{KindOf<T>(), rule, type} {
    const char* base = KindOf<T>() == Kind::Whipe ? "WhipeShader" : "ModifiedMotionSpin";
    this->SetShaderName(fmt::format("{}_{}_{}_{}", base, static_cast<int32_t>(key_.kind), key_.rule, key_.type));
}

// Slice centres spread over the time shift: with a shift of 0.5 and 5 slices, number 0 has its
// centre at 0.25 and number 5 at 0.75. A slice reaches its own half-way point when the overall
// progress reaches its centre, so the first is at 0.5 when progress is 0.25 and at 0.75 when it is
// 0.625. With one slice the plain progress and `_direction` are used.
template <class T>
std::string SliceShader<T>::GetMainSource() const {
    std::string uniforms =
        "\nuniform float percentOfSlicesTimeShift;\nuniform float slicesCount;\n"
        "uniform int slicesNumberingDirection;\n";
    // The spin body declares this uniform itself, so only the whipe needs it added for the ring
    // distance.
    if (key_.kind == Kind::Whipe && key_.type == Type(SlicesType::Rings)) {
        uniforms += "uniform float xAspectRatio;\n";
    }
    if (IsGridType(key_.type)) {
        uniforms += "uniform sampler2D sliceNumberingMatrix;\n";
    }
    // Ring numbers past the count (the corners) are held at the last ring, and the slice centres
    // kept off 0 and 1, so that every slice starts on the first picture and ends on the second.
    return uniforms + "\nint SliceNumberForPixel(vec2 xy) {\n" + SliceNumberSource(key_.type) + "}\n" +
           "\nvoid SetDirection(int sliceNumber) {\n" + SetDirectionSource(key_.kind, key_.rule, key_.type) + "}\n" +
           R"glsl(
const float EARLIEST_CENTRE = 0.01;
const float LATEST_CENTRE = 0.99;

float TemporalShiftScaleFunc(float centre, float x) {
    if (x < centre) {
        return x * 0.5 / centre;
    }
    return 0.5 + (x - centre) * (0.5 / (1.0 - centre));
}

void main() {
    direction = _direction;
    float sliceProgress = progress;
    if (slicesCount > 1.0) {
        int sliceNumber = clamp(SliceNumberForPixel(TexCoord0), 0, int(slicesCount));
        if (slicesNumberingDirection != 0) {
            sliceNumber = int(slicesCount) - sliceNumber;
        }
        SetDirection(sliceNumber);
        float shift = percentOfSlicesTimeShift;
        float centre = 0.5 - shift / 2.0 + (shift / slicesCount) * float(sliceNumber);
        sliceProgress = TemporalShiftScaleFunc(clamp(centre, EARLIEST_CENTRE, LATEST_CENTRE), progress);
    }
    gl_FragColor = FramePixelForProgress(TexCoord0, sliceProgress);
}
)glsl";
}

// Requires a matrix built by UpdateNumberingMatrix; an empty cache throws.
template <class T>
void SliceShader<T>::UseTextures(SliceShaderOglCache& cache, const ShaderProgram& program) {
    if (!cache.matrix) {
        THROW_EFFECT_EXCEPTION("Texture is not initialized");
    }
    // Units 0 and 1 belong to the two pictures that DrawSweep binds afterwards.
    constexpr int kMatrixUnit = 2;
    program.Uniform("sliceNumberingMatrix", kMatrixUnit);
    // Linear sampling would blend neighbouring cells into numbers that belong to other slices.
    cache.matrix->Tweak(Texture::Params::Nearest());
    cache.matrix->Use(kMatrixUnit);
}

template <class T>
void SliceShader<T>::SetCommonSliceVariables(const ShaderProgram& program,
                                             const Proc::SettingsTransitionSlice& settings,
                                             SliceShaderOglCache& cache) const {
    // The requested count gives way to the number of slices the program really draws: a grid asked
    // for 10 gets 9, sloped slices get 3 and halves get 2. Otherwise the time offsets would be
    // spread over slices that do not exist.
    int32_t count = settings.GetSlicesCount();
    if (IsGridType(key_.type)) {
        const int side = GridSide(count);
        count = side * side;
        UseTextures(cache, program);
    } else if (key_.type == Type(SlicesType::SlopedRows) || key_.type == Type(SlicesType::SlopedColumns)) {
        count = 3;
    } else if (key_.type == Type(SlicesType::DiagonalHalves) || key_.type == Type(SlicesType::AntiDiagonalHalves)) {
        count = 2;
    }
    program.Uniform("slicesCount", static_cast<float>(count));
    program.Uniform("percentOfSlicesTimeShift", settings.GetPercentOfSlicesTimeShift());
    program.Uniform("slicesNumberingDirection", static_cast<int>(settings.GetSlicesNumberingRule()));
}

// Translates the slice settings into those of the base motion, lets the base class set its
// uniforms, then adds the slice ones. The direction given here matters for the same and reversed
// rules, and for a single slice; otherwise SetDirection overwrites it per slice.
template <class T>
void SliceShader<T>::SetUniforms(const ShaderProgram& program, double progress, int width, int height,
                                 const Proc::SettingsTransitionSlice& settings, SliceShaderOglCache& cache) const {
    const bool reversed = settings.GetSlicesDirectionRule() == Rule::Reversed;
    if constexpr (KindOf<T>() == Kind::Whipe) {
        Proc::SettingsTransitionWhipe whipe;
        whipe.SetMotionBoostPower(settings.GetMotionBoostPower());
        whipe.SetBlurBoostPower(settings.GetBlurBoostPower());
        whipe.SetMaxBlurScale(settings.GetMaxBlurScale());
        const int32_t way = reversed ? -1 : 1;
        if (key_.type == Type(SlicesType::DiagonalHalves)) {
            whipe.SetDirection(way, way);
        } else if (key_.type == Type(SlicesType::AntiDiagonalHalves)) {
            whipe.SetDirection(-way, way);
        } else if (key_.type == Type(SlicesType::Columns) || key_.type == Type(SlicesType::SlopedColumns)) {
            whipe.SetDirection(0, -way);
        } else {
            whipe.SetDirection(way, 0);
        }
        // The qualified call is needed because the SetUniforms of this class hides the one it
        // inherits.
        T::SetUniforms(program, progress, width, height, whipe);
        if (key_.type == Type(SlicesType::Rings)) {
            program.Uniform("xAspectRatio", static_cast<float>(height) / static_cast<float>(width));
        }
    } else {
        Proc::SettingsTransitionModifiedMotionSpin spin;
        spin.SetMotionBoostPower(settings.GetMotionBoostPower());
        spin.SetBlurBoostPower(settings.GetBlurBoostPower());
        spin.SetMaxBlurScale(settings.GetMaxBlurScale());
        // Zero keeps the rotation multiplier of the spin body at 1, so each slice makes a plain
        // half turn.
        spin.SetAdditionalSourceFrameRotateAngle(0.0);
        using Direction = Proc::SettingsTransitionModifiedMotionSpin::Direction;
        spin.SetDirection(reversed ? Direction::CounterClockwise : Direction::Clockwise);
        T::SetUniforms(program, progress, width, height, spin);
    }
    SetCommonSliceVariables(program, settings, cache);
}

template class SliceShader<WhipeShader>;
template class SliceShader<ModifiedMotionSpinShader>;

const std::map<SliceKey, std::shared_ptr<ProgressControlledShaderBase>>& SliceShaderTable() {
    // The static is initialised once, by the first caller. Objects are held by pointer, so the
    // address their registration captured stays valid when the map is returned.
    static const auto table = [] {
        std::map<SliceKey, std::shared_ptr<ProgressControlledShaderBase>> shaders;
        for (int32_t type = 0; type < kTypeCount; ++type) {
            for (int32_t rule = 0; rule < kRuleCount; ++rule) {
                std::shared_ptr<ProgressControlledShaderBase> whipe =
                    std::make_shared<SliceShader<WhipeShader>>(rule, type);
                std::shared_ptr<ProgressControlledShaderBase> spin =
                    std::make_shared<SliceShader<ModifiedMotionSpinShader>>(rule, type);
                whipe->RegisterInShaderStorage();
                spin->RegisterInShaderStorage();
                shaders.emplace(SliceKey{Kind::Whipe, rule, type}, whipe);
                shaders.emplace(SliceKey{Kind::MotionSpin, rule, type}, spin);
            }
        }
        return shaders;
    }();
    return table;
}

namespace {
// Built while the module loads, so that all 88 programs are known before the first frame.
[[maybe_unused]] const auto& loaded = SliceShaderTable();
}  // namespace

}  // namespace Kelpin::Ogl
