#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"Effect360Cylindrical", VShader::Id::Mesh3d, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    gl_FragColor = texture2D(tex, TexCoord0);
}
)glsl",
                                 "Effect360Cylindrical"};

class CacheImpl final : public OglCache {
public:
    std::unique_ptr<Mesh3d> sphere;
};

constexpr int kBandDegrees = 10;
constexpr int kRowDegrees = 5;
constexpr double kCapLatitude = 85;
constexpr double kFieldOfView = 60;
// The camera's distance from the centre at zoom 1, in sphere radii.
constexpr double kZoomReach = 0.8;
// Straight up or down the view has no left and right; stop just short of the poles.
constexpr double kLargestPitch = 0.999;

glm::vec3 OnSphere(double longitude, double latitude) {
    const double theta = longitude * std::numbers::pi / 180;
    const double phi = latitude * std::numbers::pi / 180;
    return glm::vec3(glm::dvec3(std::cos(theta) * std::cos(phi), std::sin(theta) * std::cos(phi), std::sin(phi)));
}

/// The inside of the unit sphere in bands of 10 degrees of longitude and rows of 5 of latitude;
/// texture u runs from 1 to 0 with the longitude so that the inside is not mirrored, v from 0 at
/// the south pole to 1 at the north pole.
PackedMesh3d Sphere() {
    PackedMesh3d mesh;
    const glm::vec3 normal{0, 0, 0};
    const auto point = [&](double longitude, double latitude, double u, double v) {
        return mesh.AddPoint(OnSphere(longitude, latitude), normal, glm::vec2(glm::dvec2(u, v)));
    };
    for (int longitude = 0; longitude < 360; longitude += kBandDegrees) {
        const double lon1 = longitude;
        const double lon2 = longitude + kBandDegrees;
        const double u1 = 1 - lon1 / 360;
        const double u2 = 1 - lon2 / 360;
        const double capV = (90 - kCapLatitude) / 180;
        {
            const uint32_t a = point(lon1, -kCapLatitude, u1, capV);
            const uint32_t b = point(lon2, -kCapLatitude, u2, capV);
            const uint32_t c = point(lon1, -90, u1, 0);
            mesh.AddTriangle(b, a, c);
        }
        for (int latitude = -80; latitude <= 85; latitude += kRowDegrees) {
            const double lower = latitude - kRowDegrees;
            const double vLower = (latitude + 85) / 180.0;
            const double vUpper = (latitude + 90) / 180.0;
            const uint32_t q1 = point(lon1, lower, u1, vLower);
            const uint32_t q2 = point(lon2, lower, u2, vLower);
            const uint32_t q3 = point(lon1, latitude, u1, vUpper);
            const uint32_t q4 = point(lon2, latitude, u2, vUpper);
            mesh.AddTriangle(q2, q1, q3);
            mesh.AddTriangle(q3, q4, q2);
        }
        {
            const uint32_t a = point(lon1, kCapLatitude, u1, 1 - capV);
            const uint32_t b = point(lon2, kCapLatitude, u2, 1 - capV);
            const uint32_t c = point(lon1, 90, u1, 1);
            mesh.AddTriangle(b, a, c);
        }
    }
    return mesh;
}

/// The camera at the centre, moved along its viewing direction by the zoom, with a vertical field
/// of 60 degrees and no far plane.
glm::mat4 CameraMatrix(const Proc::SettingsEffect360Cylindrical& settings, double aspect) {
    const double a = -settings.yaw * std::numbers::pi;
    const double b = -std::clamp(settings.pitch, -kLargestPitch, kLargestPitch) * std::numbers::pi / 2;
    const glm::dvec3 direction{std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
    const glm::dvec3 eye = settings.zoom * kZoomReach * direction;
    const glm::dmat4 view = glm::lookAtRH(eye, direction, glm::dvec3(0, 0, 1));
    const double t = std::tan(kFieldOfView / 2 * std::numbers::pi / 180);
    glm::dmat4 projection(0.0);
    projection[0][0] = 1 / (aspect * t);
    projection[1][1] = 1 / t;
    projection[2][2] = -1;
    projection[2][3] = -1;
    return glm::mat4(projection * view);
}

}  // namespace

OglCache* Effect360Cylindrical::CreateCache() {
    return new CacheImpl();
}

void Effect360Cylindrical::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                      const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    if (!settings.enabled) {
        DrawCopy(*dst, *src->FrameData(), storage);
        return;
    }
    auto& sphereCache = GetCache<CacheImpl>(cache);
    if (!sphereCache.sphere) {
        sphereCache.sphere = std::make_unique<Mesh3d>(Sphere(), GL_STATIC_DRAW);
    }
    const glm::mat4 mvp = CameraMatrix(settings, dst->GetFrameInfo().DisplayAspect());
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    // A camera at or beyond the sphere's surface does not see it everywhere.
    AttachCleared(*dst, storage);
    ShaderProgram& shader = storage.MakeShader(program);
    shader.Use();
    shader.Uniform("tex", 0);
    shader.Uniform("MVP", mvp);
    rgba->GetFirstTexture().Use(0);
    sphereCache.sphere->Activate();
    sphereCache.sphere->Draw(shader);
}

}  // namespace Kelpin::Ogl
