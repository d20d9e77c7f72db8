#include "ISF/TemplateShader.h"

#include <glog/logging.h>
#include <glm/glm.hpp>

#include "ISF/ISFOGLCache.h"
#include "framework/Errors.h"
#include "framework/ImageTexture.h"

namespace Kelpin::Ogl {
namespace {

constexpr float kNoIntensity = -1;

}  // namespace

std::shared_ptr<const ShaderSources> MakeTemplateSources(const std::string& prefix, const std::string& text,
                                                         const std::string& sourceFile) {
    return std::make_shared<const ShaderSources>(ShaderSources{
        prefix + std::to_string(ISF::HashText(text)), VShader::Id::FullFrame, [text] { return text; }, sourceFile});
}

void TemplateAuxCache::Init(const Proc::ImagePtr& image) {
    if (image == source_ && texture_) {
        return;
    }
    if (!image || !image->IsValid()) {
        THROW_KELPIN_EXCEPTION("Provided aux image is not valid");
    }
    texture_ = MakeImageTexture(*image);
    source_ = image;
}

void ApplyTemplateContract(const ShaderProgram& program, const Texture& input, double time, double progress,
                           float intensity, const Proc::ImagePtr& auxImage, int auxUnit, OglCache* cache) {
    if (program.UniformExists("texSize")) {
        program.Uniform("texSize", glm::vec2(static_cast<float>(input.Width()), static_cast<float>(input.Height())));
    }
    if (program.UniformExists("pts")) {
        program.Uniform("pts", time);
    }
    if (program.UniformExists("prg")) {
        program.Uniform("prg", progress);
    }
    if (intensity != kNoIntensity) {
        if (program.UniformExists("intensity")) {
            program.Uniform("intensity", intensity);
        } else {
            LOG(WARNING) << "Can't set intensity due to attribute missing";
        }
    }
    const bool readsAux = program.UniformExists("auxTex");
    if (auxImage && readsAux) {
        auto& aux = GetCache<TemplateAuxCache>(cache);
        aux.Init(auxImage);
        program.Uniform("auxTex", auxUnit);
        aux.AuxTexture().Use(auxUnit);
        if (program.UniformExists("auxTexSize")) {
            program.Uniform("auxTexSize", glm::vec2(static_cast<float>(aux.AuxTexture().Width()),
                                                    static_cast<float>(aux.AuxTexture().Height())));
        }
    } else if (auxImage) {
        LOG(WARNING) << "Can't set aux image due to attribute missing";
    } else if (readsAux) {
        THROW_KELPIN_EXCEPTION("There is no aux image required by shader");
    }
}

}  // namespace Kelpin::Ogl
