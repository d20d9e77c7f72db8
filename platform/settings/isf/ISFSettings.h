#pragma once
// Settings of the effects whose shaders arrive as text: the interactive-shader-format effects
// (a JSON description, a fragment and an optional vertex shader) and the template effect and
// transition (one fragment shader under a fixed set of uniforms, with an optional picture).

#include <string>
#include <tuple>

#include "proc/ImageHandler.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

/// What the three shader-format settings classes carry.
struct BaseSettingsISF : Settings {
    std::string config;
    std::string pixelShader;
    std::string vertexShader;
    Color errorColor{0, 0, 0, 255};

    const std::string& GetConfig() const { return config; }
    const std::string& GetPixelShader() const { return pixelShader; }
    const std::string& GetVertexShader() const { return vertexShader; }
    ColorF GetErrorColor() const { return errorColor.ToColorF(); }

    /// Nothing to render without a description and a fragment shader.
    bool IsEmpty() const override { return config.empty() || pixelShader.empty(); }

protected:
    template <class S>
    static auto IsfFields() {
        return std::tuple{
            Field<S, std::string>{"config", &S::config,
                                  "the JSON description: its INPUTS and PASSES, as text (not a file name)"},
            Field<S, std::string>{"pixelShader", &S::pixelShader, "the fragment shader, as text"},
            Field<S, std::string>{"vertexShader", &S::vertexShader,
                                  "the vertex shader, as text; empty for the stock one"},
            Field<S, Color>{"errorColor", &S::errorColor,
                            "the colour of the whole output while the inputs do not match the image inputs"},
        };
    }
};

/// A one-input effect drawn by a shader-format description; its one image input is the input.
struct SettingsEffectISF : SettingsOf<SettingsEffectISF, BaseSettingsISF> {
    static inline const std::string CLASS_ID = "EffectISF";
    static auto Fields() { return IsfFields<SettingsEffectISF>(); }
};

/// An effect of several inputs drawn by a shader-format description; image input j is input j.
struct SettingsEffectMultiInputISF : SettingsOf<SettingsEffectMultiInputISF, BaseSettingsISF> {
    static inline const std::string CLASS_ID = "EffectMultiInputISF";
    SettingsEffectMultiInputISF() {
        config = R"json({"INPUTS": [
    {"NAME": "background", "TYPE": "image"},
    {"NAME": "foreground", "TYPE": "image"},
    {"NAME": "mask", "TYPE": "image"}
]})json";
        pixelShader = R"glsl(
const vec3 lumaWeights = vec3(0.2126, 0.7152, 0.0722);

void main() {
    vec4 back = IMG_THIS_NORM_PIXEL(background);
    vec4 front = IMG_THIS_NORM_PIXEL(foreground);
    float weight = dot(IMG_THIS_NORM_PIXEL(mask).rgb, lumaWeights);
    gl_FragColor = mix(back, front, weight);
}
)glsl";
    }
    static auto Fields() { return IsfFields<SettingsEffectMultiInputISF>(); }
};

/// A transition drawn by a shader-format description: two image inputs, the outgoing picture and
/// the incoming one, and a float input PROGRESS that runs from 0 to 1.
struct SettingsTransitionISF : SettingsOf<SettingsTransitionISF, BaseSettingsISF> {
    static inline const std::string CLASS_ID = "TransitionISF";
    SettingsTransitionISF() {
        config = R"json({"INPUTS": [
    {"NAME": "from", "TYPE": "image"},
    {"NAME": "to", "TYPE": "image"},
    {"NAME": "PROGRESS", "TYPE": "float", "DEFAULT": 0},
    {"NAME": "softness", "TYPE": "float", "DEFAULT": 0.2, "MIN": 0, "MAX": 1}
]})json";
        pixelShader = R"glsl(
void main() {
    float diagonal = (isf_FragNormCoord.x + isf_FragNormCoord.y) * 0.5;
    float edge = PROGRESS * (1.0 + softness) - softness;
    float outgoing = smoothstep(edge, edge + softness, diagonal);
    gl_FragColor = mix(IMG_THIS_NORM_PIXEL(to), IMG_THIS_NORM_PIXEL(from), outgoing);
}
)glsl";
    }
    static auto Fields() { return IsfFields<SettingsTransitionISF>(); }
};

/// What the template effect and transition carry.
template <class S>
struct TemplateSettingsFields {
    static auto Fields() {
        return std::tuple{
            Field<S, std::string>{"shader", &S::shader,
                                  "the fragment shader, as text; it reads tex (tex0 and tex1 in a transition), "
                                  "texSize, pts, prg, intensity, auxTex and auxTexSize as it needs"},
            Field<S, float>{
                "intensity", &S::intensity, {-1, 1000}, "the shader's intensity uniform; -1 leaves it unset"},
            Field<S, ImagePtr>{"auxImage", &S::auxImage, "a picture the shader reads as auxTex; null for none"},
        };
    }
};

/// A one-input effect drawn by one fragment shader given as text.
struct SettingsEffectTemplateQon : SettingsOf<SettingsEffectTemplateQon> {
    static inline const std::string CLASS_ID = "EffectTemplateQon";

    std::string shader;
    float intensity = -1;
    ImagePtr auxImage;

    const ImagePtr& GetAuxImage() const { return auxImage; }
    bool IsEmpty() const override { return shader.empty(); }
    static auto Fields() { return TemplateSettingsFields<SettingsEffectTemplateQon>::Fields(); }
};

/// A transition drawn by one fragment shader given as text.
struct SettingsTransitionTemplateQon : SettingsOf<SettingsTransitionTemplateQon> {
    static inline const std::string CLASS_ID = "TransitionTemplateQon";

    std::string shader = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform vec2 texSize;
uniform float prg;

const float softness = 0.04;

void main() {
    vec2 aspect = vec2(texSize.x / texSize.y, 1.0);
    float distanceFromCentre = length((TexCoord0 - 0.5) * aspect);
    float radius = prg * (length(aspect) * 0.5 + softness);
    float outgoing = smoothstep(radius - softness, radius, distanceFromCentre);
    gl_FragColor = mix(texture2D(tex1, TexCoord0), texture2D(tex0, TexCoord0), outgoing);
}
)glsl";
    float intensity = -1;
    ImagePtr auxImage;

    const ImagePtr& GetAuxImage() const { return auxImage; }
    bool IsEmpty() const override { return shader.empty(); }
    static auto Fields() { return TemplateSettingsFields<SettingsTransitionTemplateQon>::Fields(); }
};

}  // namespace Kelpin::Proc
