/*
 * Fills masked areas of a frame with a colour, a blurred copy or a pixelated copy, using a
 * fragment shader written to suit the masks in play. Each call of Processing takes the masks at
 * the current progress, renders the blurred and pixelated copies that some mask needs into frames
 * kept in the cache, and draws one last pass that mixes fill and input per pixel.
 * GenerateMaskProgram joins GLSL pieces by mask index, and Processing sets uniforms under the same
 * indexed names, so both must go through the masks in one order.
 */
#include "effects/filters/EffectMask.h"

#include <fmt/format.h>

#include "framework/DisplayAspect.h"
#include "framework/Errors.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

using Proc::MaskFill;
using Proc::MaskShape;
using Proc::MaskType;

constexpr const char* kSourceFile = "EffectMask";

// A zero semi-axis would divide by zero; the tiny floor keeps a point-sized ellipse finite.
const std::string kDeclarations = R"glsl(varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float invert;
uniform float withFrame;
uniform vec4 backGC;
uniform vec4 frameC;
const float PI = 3.14159265358979323846;
const float kTinySquare = 1e-12;
const float kTinyDifference = 1e-6;

float EllipsFunction(float ia, float ib, vec2 sqrcrd) {
    return sqrcrd.x / max(ia * ia, kTinySquare) + sqrcrd.y / max(ib * ib, kTinySquare);
}
)glsl";

std::string MaskUniforms(std::size_t i) {
    return fmt::format(R"glsl(uniform vec4 coef{0};
uniform float opacity{0};
uniform float width{0};
uniform float withFrame{0};
uniform float fillType{0};
)glsl",
                       i);
}

// The local withFrame hides the uniform of that name, so the closing text reads the flag of the
// mask whose fill was chosen.
const std::string kMainOpening = R"glsl(
void main() {
    vec4 back = vec4(0.0, 0.0, 0.0, 1.0);
    float withFrame = 0.0;
    float status = 0.0;
)glsl";

// 0 inside the rectangle, rising across the border band to 1; distances in frame widths.
std::string RectangleStatus(std::size_t i) {
    // The larger of the two axis distances counts, so the band keeps square corners. Vertical
    // distances are scaled by revertAspect to be in frame widths too. With a right edge at 0.8 and
    // a width of 0.1, a point level with the rectangle at x = 0.85 gets 0.05 / 0.1 = 0.5.
    return fmt::format(
        R"glsl(    float status{0} = max(max(coef{0}.y - TexCoord0.y, TexCoord0.y - coef{0}.w) * revertAspect,
                          max(coef{0}.x - TexCoord0.x, TexCoord0.x - coef{0}.z));
    status{0} = clamp(status{0} / width{0}, 0.0, 1.0);
)glsl",
        i);
}

// 0 inside the ellipse, 1 on and beyond the outer ellipse. At the centre both scales are 0, and
// the floor of the difference keeps the quotient at 0 there instead of 0 / 0.
std::string EllipseStatus(std::size_t i) {
    // Along a ray from the centre the quotient grows linearly from the inner ellipse to the outer.
    // For a semi-axis of 0.2 and a width of 0.1, a point 0.25 out along x has scales 1.25 and
    // 0.833, giving 0.25 * 0.833 / 0.417 = 0.5. The vertical semi-axis grows by width times aspect
    // because it is measured in frame heights.
    return fmt::format(R"glsl(    vec2 sqrcoord{0} = (TexCoord0 - coef{0}.xy) * (TexCoord0 - coef{0}.xy);
    float scaleIntrnElps{0} = sqrt(EllipsFunction(coef{0}.z, coef{0}.w, sqrcoord{0}));
    float scaleExtrnElps{0} =
        sqrt(EllipsFunction(coef{0}.z + width{0}, coef{0}.w + width{0} * aspect, sqrcoord{0}));
    float status{0} = clamp(((scaleIntrnElps{0} - 1.0) * scaleExtrnElps{0}) /
                                max(scaleIntrnElps{0} - scaleExtrnElps{0}, kTinyDifference),
                            0.0, 1.0);
)glsl",
                       i);
}

std::string Inversion(std::size_t i) {
    // With invert at 0 the status becomes 1 within the shape and 0 outside it; with invert at 1 it
    // stays as worked out, 1 outside. Either way 1 then means fully filled.
    return fmt::format("    status{0} = mix((1.0 - status{0}), status{0}, invert);\n", i);
}

std::string Fill(std::size_t i) {
    // The exact comparison works because max and min return one of their operands unchanged.
    // Braces are doubled here since the text goes through fmt::format, unlike the constant pieces,
    // which are appended as they stand.
    return fmt::format(R"glsl(    if (status == status{0}) {{
        vec4 fill = fillType{0} < 0.5   ? backGC
                    : fillType{0} < 1.5 ? texture2D(tex1, TexCoord0)
                                        : texture2D(tex2, TexCoord0);
        back = kelpin_mixRGBA_(texture2D(tex, TexCoord0), fill, status{0} * opacity{0});
        withFrame = withFrame{0};
    }}
)glsl",
                       i);
}

// The frame colour peaks in the middle of the border, where status is 0.5 and the sine 1, and
// fades to nothing at both ends.
const std::string kClosing = R"glsl(    if (withFrame > 0.5 && status > 0.0001 && status < 0.9999) {
        gl_FragColor = kelpin_mixRGBA_(back, frameC, sin(PI * status));
    } else {
        gl_FragColor = back;
    }
}
)glsl";

// Keeps the blurred and pixelated copies between calls, each null until a mask first needs it,
// along with the cache that blur_ must be given whenever it runs.
class EffectMaskOGLCache final : public OglCache {
public:
    explicit EffectMaskOGLCache(OglCache* blur) : blurCache(blur) {}
    ~EffectMaskOGLCache() override {
        blurred.reset();
        pixelated.reset();
        blurCache.reset();
    }
    EffectMaskOGLCache(const EffectMaskOGLCache&) = delete;
    EffectMaskOGLCache& operator=(const EffectMaskOGLCache&) = delete;

    boost::intrusive_ptr<OglCache> blurCache;
    DataVideoPtr blurred;
    DataVideoPtr pixelated;
};

/// The cached copy when it still fits the frame, else a new one in its place.
DataVideoPtr& CopyFor(DataVideoPtr& copy, const Frame& dst, const Conf::FrameInfo& input) {
    // `copy` refers to the slot in the cache, so a replacement made here is found again on the
    // next call.
    if (!copy || copy->GetPixelFormat() != dst.GetPixelFormat() || !(copy->GetFrameInfo() == input)) {
        copy = DataVideoOGL::Create(dst.GetColorSpace(), dst.GetPixelFormat(), input);
    }
    return copy;
}

}  // namespace

// Needs at least one shape, since it indexes the last one; Processing returns early when there are
// none. The name carries the type and the shapes in order, which is all that the text varies by.
MaskProgram GenerateMaskProgram(MaskType type, const std::vector<MaskShape>& shapes) {
    MaskProgram program{fmt::format("EffectMask_{}_", static_cast<int32_t>(type)), kDeclarations};
    bool anyEllipse = false;
    bool anyRectangle = false;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        program.name += fmt::format("{}", static_cast<int32_t>(shapes[i]));
        program.fragment += MaskUniforms(i);
        // Whatever is not a Rectangle is treated as an ellipse, here, in the choice of status text
        // and in MaskCoefficients.
        anyEllipse = anyEllipse || shapes[i] != MaskShape::Rectangle;
        anyRectangle = anyRectangle || shapes[i] == MaskShape::Rectangle;
    }
    if (anyEllipse) {
        program.fragment += "uniform float aspect;\n";
    }
    if (anyRectangle) {
        program.fragment += "uniform float revertAspect;\n";
    }
    program.fragment += kMainOpening;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        program.fragment += shapes[i] == MaskShape::Rectangle ? RectangleStatus(i) : EllipseStatus(i);
    }
    program.fragment += Inversion(0);
    program.fragment += "    status = status0;\n";
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        program.fragment += Inversion(i);
    }
    // Inside takes the maximum, so the shapes add up to a union; Outside takes the minimum, so a
    // pixel within any one shape stays unfilled.
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        program.fragment +=
            fmt::format("    status = {}(status, status{});\n", type == MaskType::Inside ? "max" : "min", i);
    }
    // The last mask is tested first, so of equal values the later mask's fill wins.
    program.fragment += Fill(shapes.size() - 1);
    // The test before the decrement lets the unsigned index reach 0 without wrapping. Three shapes
    // give fill 2, else fill 1, else fill 0.
    for (std::size_t i = shapes.size() - 1; i-- > 0;) {
        program.fragment += "    else\n";
        program.fragment += Fill(i);
    }
    program.fragment += kClosing;
    return program;
}

glm::vec4 MaskCoefficients(const Proc::SettingsEffectMask::FrameMask& mask, float aspect) {
    Core::Matrix4x4 matrix = mask.matrix;
    const double a = aspect;
    // Translations in shares of the frame become units of the space spanning -a..a by -1..1.
    matrix(3, 0) = matrix.tx() * 2 * a;
    matrix(3, 1) = matrix.ty() * 2;
    const auto toTexture = [&](double x, double y) {
        const auto [mx, my] = matrix.Map(x, y);
        const auto u = static_cast<float>(mx / a);
        const auto v = static_cast<float>(my);
        return glm::vec2((u + 1) * 0.5F, (v + 1) * 0.5F);
    };
    // Two opposite corners describe an axis-aligned shape. An identity matrix gives (0, 0) and (1,
    // 1): a rectangle over the whole frame, or an ellipse centred at 0.5, 0.5 with semi-axes of
    // 0.5.
    const glm::vec2 first = toTexture(-a, -1);
    const glm::vec2 third = toTexture(a, 1);
    if (mask.shape == MaskShape::Rectangle) {
        return {first.x, first.y, third.x, third.y};
    }
    return {(first.x + third.x) * 0.5F, (first.y + third.y) * 0.5F, (third.x - first.x) * 0.5F,
            (third.y - first.y) * 0.5F};
}

OglCache* EffectMask::CreateCache() {
    return new EffectMaskOGLCache(blur_.CreateCache());
}

void EffectMask::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                            const ShaderStorage& storage, OglCache* cache) {
    // The whole call works from this one copy, so settings that change meanwhile take effect on a
    // later frame.
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo info = src->GetFrameInfo();
    const float aspect = DisplayAspect(info);

    const auto masks = settings.GetFrames(progress);
    if (masks.empty()) {
        storage.FBO().Attach(dst->GetFirstTexture());
        rgba->Draw(storage.Quad(), storage);
        return;
    }
    if (masks.size() > Proc::kMaxMasks) {
        THROW_EFFECT_EXCEPTION(
            fmt::format("At most {} masks can be drawn at once, not {}", Proc::kMaxMasks, masks.size()));
    }

    const bool outside = settings.type == MaskType::Outside;
    // Outside masks share a single filled area, so method, opacity and width come from the
    // settings as a whole; inside masks each bring their own.
    const auto methodOf = [&](const Proc::SettingsEffectMask::FrameMask& mask) {
        return outside ? settings.method : mask.method;
    };
    bool needBlur = false;
    bool needPixels = false;
    for (const auto& mask : masks) {
        needBlur = needBlur || methodOf(*mask) == MaskFill::Blur;
        needPixels = needPixels || methodOf(*mask) == MaskFill::Pixelate;
    }
    auto& maskCache = GetCache<EffectMaskOGLCache>(cache);

    // The unblurred input stands in when no mask asks for a blur, so that tex1 has a texture bound
    // in every case. The same goes for tex2 below.
    FramePtr blurred = rgba;
    if (needBlur) {
        DataVideoPtr& copy = CopyFor(maskCache.blurred, *dst, info);
        Proc::SettingsEffectBlurGaussian blurSettings(settings.GetBlurness());
        blurSettings.SwitchFastImpl(true);
        blur_.SetSettings(blurSettings);
        FramePtr target = copy->FrameData();
        target->Allocate();
        blur_.Processing(target, src, time, progress, storage, maskCache.blurCache.get());
        blurred = target;
    }
    FramePtr pixelated = rgba;
    if (needPixels) {
        DataVideoPtr& copy = CopyFor(maskCache.pixelated, *dst, info);
        const double pixelSize = static_cast<float>(settings.GetPixelSize());
        censored_.SetSettings(Proc::SettingsEffectCensored(pixelSize));
        FramePtr target = copy->FrameData();
        target->Allocate();
        censored_.Processing(target, src, time, progress, storage, nullptr);
        pixelated = target;
    }

    std::vector<MaskShape> shapes;
    shapes.reserve(masks.size());
    for (const auto& mask : masks) {
        shapes.push_back(mask->shape);
    }
    // shapes[i] and masks[i] must stay the same mask, as the index links the generated text to the
    // uniforms set below.
    const MaskProgram generated = GenerateMaskProgram(settings.type, shapes);
    Pass pass(storage, ShaderSources{generated.name, VShader::Id::FullFrame, generated.fragment, kSourceFile});
    pass.PerPixel("tex", rgba)
        .PerPixel("tex1", blurred)
        .PerPixel("tex2", pixelated)
        .Uniform("backGC", settings.fillColor.ToColorF())
        .Uniform("frameC", settings.frameColor.ToColorF())
        .Uniform("aspect", aspect)
        .Uniform("revertAspect", 1.0F / aspect)
        .Uniform("invert", outside ? 1.0F : 0.0F);
    constexpr double kHardEdge = 0.0025;
    constexpr double kWidthScale = 0.1;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const auto& mask = *masks[i];
        const MaskFill method = methodOf(mask);
        // The added edge keeps a width of 0 from making the shader divide by zero. A width of 0.5
        // gives 0.0525 frame widths. Pixelated inside masks ignore their own width and get just
        // the narrow edge.
        const double border = outside                        ? settings.width * kWidthScale + kHardEdge
                              : method == MaskFill::Pixelate ? kHardEdge
                                                             : mask.width * kWidthScale + kHardEdge;
        // The shader picks the fill by thresholds at 0.5 and 1.5, so the numeric values of
        // MaskFill must match its order: colour at 0, blur at 1, pixels above.
        pass.Uniform(fmt::format("withFrame{}", i), mask.withFrame ? 1.0F : 0.0F)
            .Uniform(fmt::format("opacity{}", i), static_cast<float>(outside ? settings.opacity : mask.opacity))
            .Uniform(fmt::format("width{}", i), static_cast<float>(border))
            .Uniform(fmt::format("fillType{}", i), static_cast<float>(static_cast<int32_t>(method)))
            .Uniform(fmt::format("coef{}", i), MaskCoefficients(mask, aspect));
    }
    pass.DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
