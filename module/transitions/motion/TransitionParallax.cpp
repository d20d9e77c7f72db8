#include "framework/Pass.h"
#include "transitions/motion/MotionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// Each third slides down by its own shift. A cropped outer third shows nothing of the middle one;
// where a third would show what lies beyond the picture, it stays as it is.
const ShaderSourceKeeper program{"TransitionParallax", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float shiftUp;
uniform float shiftMid;
uniform float shiftDown;
uniform bool cropUp;
uniform bool cropDown;

const float UPPER_END = 1.0 / 3.0;
const float LOWER_START = 2.0 / 3.0;

void main() {
    float y = TexCoord0.y;
    if (y < UPPER_END) {
        y -= shiftUp;
        if (cropUp && y > UPPER_END) {
            y = TexCoord0.y;
        }
    } else if (y < LOWER_START) {
        y -= shiftMid;
    } else {
        y -= shiftDown;
        if (cropDown && y < LOWER_START) {
            y = TexCoord0.y;
        }
    }
    if (y < 0.0 || y > 1.0) {
        y = TexCoord0.y;
    }
    gl_FragColor = texture2D(tex, vec2(TexCoord0.x, y));
}
)glsl",
                                 "TransitionParallax"};

constexpr int kLensTerms = 1;

}  // namespace

void TransitionParallax::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                    double progress, const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    // The distance from the nearer end: the thirds slide out of the outgoing picture and back
    // into the incoming one.
    const double fromEnd = progress < 0.5 ? progress : 1 - progress;
    const auto& speed = settings.GetSpeed();
    const auto& crop = settings.GetCrop();
    const auto frameLike = [&] {
        DataVideoPtr frame = DataVideoOGL::Create(dst->GetColorSpace(), dst->GetPixelFormat(), dst->GetFrameInfo());
        frame->FrameData()->Allocate();
        return frame;
    };

    DataVideoPtr slid = frameLike();
    Pass(storage, program)
        .Sampled("tex", progress < 0.5 ? first : second)
        .Uniform("shiftUp", static_cast<float>(speed[0] * fromEnd))
        .Uniform("shiftMid", static_cast<float>(speed[1] * fromEnd))
        .Uniform("shiftDown", static_cast<float>(speed[2] * fromEnd))
        .Uniform("cropUp", crop[0])
        .Uniform("cropDown", crop[1])
        .DrawInto(*slid->FrameData());

    DataVideoPtr bent = frameLike();
    Proc::SettingsEffectLensDistortion lens(settings.GetMaxLensZoom(), settings.GetMaxLensDistortion(), kLensTerms);
    lens.SetIntensity(2 * fromEnd);
    lens_.SetSettings(lens);
    FramePtr bentFrame = bent->FrameData();
    lens_.Processing(bentFrame, slid, 0, 0, storage, nullptr);

    Proc::SettingsEffectMotionBlur trail;
    trail.SetScale(MotionBlurWeight(settings.GetMaxMotionBlurScale(), progress));
    blur_.SetSettings(trail);
    blur_.Processing(dst, bent, 0, 0, storage, cache);
}

}  // namespace Kelpin::Ogl
