/*
 * Draws a glitch-style change from one picture to another, in a way chosen by the type in the
 * settings. Pixelate and GrayFlash are one draw over both pictures, while StreamSwap first runs
 * each picture through its own inner effect and then cuts between the results. TapeRoll works the
 * other way round, drawing the roll into a temporary picture and letting the inner effect write
 * the output. The inner effects belong to the type, so SetSettings replaces both under one lock
 * and Processing copies both under the same lock. The caches of the inner effects live in the
 * transition's cache instead, and outlast a change of settings.
 */
#include <cmath>
#include <string>

#include "effects/looks/LookEffects.h"
#include "framework/Errors.h"
#include "framework/Pass.h"
#include "transitions/composite/CompositeTransitions.h"

namespace Kelpin::Ogl {
namespace {

// The squares grow in steps towards the middle and shrink again: at progress 0.25, 12.5 steps
// round up to 13, dist is 0.26 and a square is 0.026 of each side, while at 0.5 it is 0.05, or 20
// squares across and down. At progress 0 and 1 dist is 0, and the test on it avoids dividing by a
// square of size 0.
const ShaderSourceKeeper pixelProgram{"TransitionGlitchPixel", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float progress;

const float STEPS = 50.0;
const float SQUARES_MIN = 20.0;

void main() {
    float fromEnd = min(progress, 1.0 - progress);
    float dist = ceil(fromEnd * STEPS) / STEPS;
    vec2 square = vec2(2.0 * dist / SQUARES_MIN);
    vec2 point = TexCoord0;
    if (dist > 0.0) {
        point = (floor(TexCoord0 / square) + 0.5) * square;
    }
    gl_FragColor = mix(texture2D(tex0, point), texture2D(tex1, point), progress);
}
)glsl",
                                      "TransitionGlitch"};

// Each picture pushes the other's samples about by its own colours while a grey flash passes.
const ShaderSourceKeeper grayscaleProgram{"TransitionGlitchGrayscaleTransform", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float progress;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

vec2 displace(vec4 colour, vec2 point, float depth, float textureDepth, float strength) {
    vec2 shift = (colour * depth + 1.0 - colour * textureDepth).xy - 1.0 + textureDepth * depth;
    return point + shift * strength;
}

float easeInOutExpo(float t) {
    if (t <= 0.0 || t >= 1.0) {
        return t;
    }
    if (t < 0.5) {
        return 0.5 * pow(2.0, 20.0 * t - 10.0);
    }
    return 1.0 - 0.5 * pow(2.0, 10.0 - 20.0 * t);
}

float easeOutExpo(float t) {
    if (t >= 1.0) {
        return t;
    }
    return 1.0 - pow(2.0, -10.0 * t);
}

void main() {
    vec4 outgoing = texture2D(tex0, TexCoord0);
    vec4 incoming = texture2D(tex1, TexCoord0);
    float eased = easeInOutExpo(progress);
    vec4 displacedIncoming = texture2D(tex1, displace(outgoing, TexCoord0, 0.33, 0.7, 1.0 - eased));
    vec4 displacedOutgoing = texture2D(tex0, displace(incoming, TexCoord0, 0.33, 0.5, easeOutExpo(progress)));
    float grey = dot(min(displacedIncoming, displacedOutgoing).rgb, LUMA);
    vec4 flash = vec4(grey, grey, grey, 1.0) * 2.0;
    outgoing = mix(outgoing, flash, smoothstep(0.0, 0.5, progress));
    incoming = mix(incoming, displacedIncoming, smoothstep(1.0, 0.5, progress));
    gl_FragColor = mix(outgoing, incoming, eased);
}
)glsl",
                                          "TransitionGlitch"};

// A near cut, fed with the pictures already glitched: the weight is 0 up to progress 0.49, 0.5 at
// the middle and 1 from 0.51 on.
const ShaderSourceKeeper swapProgram{"TransitionGlitchSwap", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float progress;

const float HALF_WINDOW = 0.01;

void main() {
    float weight = clamp((progress + HALF_WINDOW - 0.5) / (2.0 * HALF_WINDOW), 0.0, 1.0);
    gl_FragColor = mix(texture2D(tex0, TexCoord0), texture2D(tex1, TexCoord0), weight);
}
)glsl",
                                     "TransitionGlitch"};

// The picture shakes by a step that changes thirty times over the transition and rolls up from
// the outgoing picture to the incoming one, in green alone while it rolls.
const ShaderSourceKeeper tapeProgram{"TransitionGlitchVHS", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float progress;

const float SHAKE_STEPS = 30.0;
const float SHAKE_SCALE = 25.0;

void main() {
    float shake = kelpin_rand_(mat2(1.0), vec2(1.0), vec2(floor(progress * SHAKE_STEPS))) / SHAKE_SCALE;
    vec2 point = TexCoord0 + vec2(0.0, shake);
    vec4 colour;
    if (progress < 0.4) {
        colour = texture2D(tex0, point);
    } else if (progress > 0.6) {
        colour = texture2D(tex1, point);
    } else {
        float roll = (progress + 0.1 - 0.5) / 0.2;
        if (point.y + roll > 1.0) {
            colour = texture2D(tex1, vec2(point.x, point.y + roll - 1.0));
        } else {
            colour = texture2D(tex0, vec2(point.x, point.y + roll));
        }
    }
    if (abs(progress - 0.5) < 0.2) {
        colour = vec4(colour.ggg, colour.a);
    }
    gl_FragColor = colour;
}
)glsl",
                                     "TransitionGlitch"};

// Filled by StreamSwap alone; with the other types both pointers stay as they are.
class TransitionGlitchOglCache final : public OglCache {
public:
    boost::intrusive_ptr<OglCache> first;
    boost::intrusive_ptr<OglCache> second;
};

using Type = Proc::SettingsTransitionGlitch::Type;

}  // namespace

// The glitch is strongest around the middle, where swapProgram makes its cut, and depends only on
// the distance from it, so that both halves mirror each other.
StreamGlitch StreamGlitchAt(double progress) {
    constexpr double kEverythingWithin = 0.05;
    constexpr double kAllBlocksWithin = 0.15;
    const double fromMiddle = std::abs(progress - 0.5);
    if (fromMiddle < kEverythingWithin) {
        return {true, true, true, 1.0F};
    }
    if (fromMiddle < kAllBlocksWithin) {
        return {true, false, true, 1.0F};
    }
    // Starts at 1 where the middle band ends, so the intensity does not jump there, and falls to
    // 0.65 at either end: progress 0.2 lies 0.3 from the middle and gives 0.85.
    return {true, false, false, static_cast<float>(1.0 - fromMiddle + kAllBlocksWithin)};
}

// The default settings already have a type, so its effects must exist before any SetSettings call.
TransitionGlitch::TransitionGlitch() : inner_(MakeInner(CopySettings().GetType())) {}

// StreamSwap gets two separate effects, one for each picture, since each is used with a cache of
// its own. TapeRoll needs one, as it treats the picture already rolled, and leaves the second
// null.
TransitionGlitch::Inner TransitionGlitch::MakeInner(Type type) {
    if (type == Type::StreamSwap) {
        return {std::make_shared<EffectGlitchMpeg>(), std::make_shared<EffectGlitchMpeg>()};
    }
    if (type == Type::TapeRoll) {
        return {std::make_shared<EffectVHS>(), nullptr};
    }
    // The remaining types are drawn by a program alone, and Processing does not touch their null
    // effects.
    return {};
}

void TransitionGlitch::SetSettings(const Proc::Settings& settings) {
    // A settings object of another class throws std::bad_cast here, before anything has changed.
    const auto& same = dynamic_cast<const Proc::SettingsTransitionGlitch&>(settings);
    // Built ahead of the lock, which is then held just for the two assignments; if this throws,
    // the old settings and effects stay in place together.
    Inner inner = MakeInner(same.GetType());
    const std::lock_guard lock(SettingsMutex());
    MutableSettings() = same;
    inner_ = std::move(inner);
}

OglCache* TransitionGlitch::CreateCache() {
    // The inner caches are made on the first frame that needs them, so that a change of type on
    // a running transition finds them.
    return new TransitionGlitchOglCache();
}

void TransitionGlitch::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time,
                                  double progress, const ShaderStorage& storage, OglCache* cache) {
    // Settings and effects are copied under one lock. Taken separately, a new StreamSwap type
    // could meet the effects of the old type, whose pointers may be null. The copied pointers also
    // keep the effects alive until the frame is done, even if SetSettings replaces them meanwhile.
    Proc::SettingsTransitionGlitch settings;
    Inner inner;
    {
        const std::lock_guard lock(SettingsMutex());
        settings = MutableSettings();
        inner = inner_;
    }
    auto& glitchCache = GetCache<TransitionGlitchOglCache>(cache);
    FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
    FramePtr incoming = second->FrameData()->ConvertToRGBA(storage);
    const Type type = settings.GetType();

    if (type == Type::StreamSwap) {
        // Both caches are made together, so testing the first is enough. They are kept when
        // SetSettings builds new effects, which then carry on with the caches made by their
        // predecessors.
        if (!glitchCache.first) {
            glitchCache.first = inner.first->CreateCache();
            glitchCache.second = inner.second->CreateCache();
        }
        const StreamGlitch glitch = StreamGlitchAt(progress);
        Proc::SettingsEffectGlitchMpeg glitchSettings;
        glitchSettings.SetPrivateParameters(glitch.glitchAll, glitch.grayAll, glitch.interleaveAll);
        glitchSettings.SetIntensity(glitch.intensity);
        inner.first->SetSettings(glitchSettings);
        inner.second->SetSettings(glitchSettings);
        // Each glitched frame takes the size of its own input, since the two pictures may differ;
        // the final draw brings them to the size of dst.
        FramePtr glitchedOutgoing =
            Frame::CreateIntermediate(dst->GetColorSpace(), PixFmt::RGBA, first->GetFrameInfo());
        FramePtr glitchedIncoming =
            Frame::CreateIntermediate(dst->GetColorSpace(), PixFmt::RGBA, second->GetFrameInfo());
        inner.first->Processing(glitchedOutgoing, first, time, progress, storage, glitchCache.first.get());
        inner.second->Processing(glitchedIncoming, second, time, progress, storage, glitchCache.second.get());
        // From here on the converted frames are dropped in favour of the glitched ones, and
        // control goes on to the switch, which picks swapProgram.
        outgoing = glitchedOutgoing;
        incoming = glitchedIncoming;
    } else if (type == Type::TapeRoll) {
        // The inner effect reads a DataVideoPtr, so the roll is drawn into one of those and not
        // into a bare frame. Its storage has to be allocated before the draw.
        DataVideoPtr rolled = DataVideoOGL::Create(dst->GetColorSpace(), PixFmt::RGBA, first->GetFrameInfo());
        rolled->FrameData()->Allocate();
        const Texture::Params repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        // The shake moves the reads past the top or bottom edge of the picture, where repeating
        // brings in the opposite edge instead of a smeared border row.
        outgoing->GetFirstTexture().Tweak(repeat);
        incoming->GetFirstTexture().Tweak(repeat);
        Pass(storage, tapeProgram)
            .Sampled("tex0", outgoing)
            .Sampled("tex1", incoming)
            .Uniform("progress", static_cast<float>(progress))
            .DrawInto(*rolled->FrameData());
        Proc::SettingsEffectVHS tape;
        // The fourth power keeps the tape effect close to the middle: it is 0 at both ends, 0.0625
        // at progress 0.25 and 1 at 0.5.
        tape.SetIntensity(std::pow(static_cast<float>(1.0 - 2.0 * std::abs(progress - 0.5)), 4.0F));
        tape.SetDrawBorder(false);
        inner.first->SetSettings(tape);
        // The effect writes dst itself, so the shared draw below must be skipped. It runs with the
        // time held at 0 and without a cache.
        inner.first->Processing(dst, rolled, 0.0, progress, storage, nullptr);
        return;
    }

    const ShaderSourceKeeper* program = nullptr;
    switch (type) {
        case Type::Pixelate:
            program = &pixelProgram;
            break;
        case Type::GrayFlash:
            program = &grayscaleProgram;
            break;
        case Type::StreamSwap:
            program = &swapProgram;
            break;
        // Also keeps the null program from reaching the draw. TapeRoll has returned by now and
        // does not end up here.
        default:
            THROW_EFFECT_EXCEPTION_AS("Unknow glitch type: " + std::to_string(static_cast<int>(type)), "operator ()");
    }
    Pass(storage, *program)
        .Sampled("tex0", outgoing)
        .Sampled("tex1", incoming)
        .Uniform("progress", static_cast<float>(progress))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
