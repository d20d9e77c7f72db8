#pragma once
// What the template effect and transition share: their program names, the uniforms of the
// template contract, and the cache that keeps the auxiliary picture as a texture. OpenGL thread,
// except MakeTemplateSources.

#include <memory>
#include <string>

#include "framework/OglCache.h"
#include "ogl/Shader.h"
#include "ogl/ShaderStorage.h"
#include "ogl/Texture.h"
#include "proc/ImageHandler.h"

namespace Kelpin::Ogl {

/// The sources of a template shader, named `prefix` and the hash of the text.
std::shared_ptr<const ShaderSources> MakeTemplateSources(const std::string& prefix, const std::string& text,
                                                         const std::string& sourceFile);

/// Whether a template program reads its pictures only at its own pixel, so that they may be
/// sampled with nearest filtering: every look-up is `texture2D(sampler, TexCoord0)`, TexCoord0 is
/// declared once, as the varying, and no macro could hide another look-up. Any thread.
bool ReadsOnlyWholeTexels(const std::string& text);

/// Keeps the texture of the auxiliary picture it was last given; holds that picture, so that a
/// new picture is never taken for the old one.
class TemplateAuxCache final : public OglCache {
public:
    /// Uploads the picture unless it is the one the texture holds. Throws "Provided aux image is
    /// not valid" for an empty picture, keeping the previous texture.
    void Init(const Proc::ImagePtr& image);
    const Texture& AuxTexture() const { return *texture_; }

private:
    TexturePtr texture_;
    Proc::ImagePtr source_;
};

/// Sets the contract's optional uniforms that the program declares, binds the aux picture to
/// `auxUnit` when there is one, and warns of what the shader lacks. Throws when the shader reads
/// a picture that the settings do not carry.
void ApplyTemplateContract(const ShaderProgram& program, const Texture& input, double time, double progress,
                           float intensity, const Proc::ImagePtr& auxImage, int auxUnit, OglCache* cache);

}  // namespace Kelpin::Ogl
