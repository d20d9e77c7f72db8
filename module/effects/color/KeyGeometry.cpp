#include "effects/color/KeyGeometry.h"

#include <algorithm>
#include <cmath>

#include "ogl/ColorConversion.h"

namespace Kelpin::Ogl {
namespace {

// Below this chroma length a colour has no hue worth keying.
constexpr double kGreyChroma = 0.004;
constexpr double kDegreesToRadians = 0.017453292519943295;
// Caps the cotangent of a zero angle, so that the cone closes to its axis without an infinity.
constexpr float kMaxCotangent = 1024.0F;

}  // namespace

std::optional<KeyGeometry> MakeKeyGeometry(const Proc::Color& key, int keyAngle) {
    const Proc::ColorF color = key.ToColorF();
    const glm::vec3 ypbpr = RgbToBT709YpPbPr({color.r, color.g, color.b});
    const float chroma = std::sqrt(ypbpr.y * ypbpr.y + ypbpr.z * ypbpr.z);
    if (static_cast<double>(chroma) < kGreyChroma) {
        return std::nullopt;
    }
    KeyGeometry geometry;
    geometry.luma = ypbpr.x;
    geometry.chroma = chroma;
    geometry.ortU = glm::vec2(ypbpr.y, ypbpr.z) / chroma;
    geometry.ortV = glm::vec2(-geometry.ortU.y, geometry.ortU.x);
    const auto alpha = static_cast<float>(keyAngle * kDegreesToRadians);
    geometry.cosAlpha = std::cos(alpha);
    geometry.ctgAlpha = std::min(1.0F / std::tan(alpha), kMaxCotangent);
    return geometry;
}

}  // namespace Kelpin::Ogl
