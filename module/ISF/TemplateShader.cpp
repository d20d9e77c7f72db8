#include "ISF/TemplateShader.h"

#include <iterator>
#include <regex>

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

bool ReadsOnlyWholeTexels(const std::string& text) {
    static const std::regex macro(R"(#\s*define)");
    static const std::regex lookup(R"(\b(texture|shadow)\w*)");
    static const std::regex wholeTexel(R"(\btexture2D\s*\(\s*\w+\s*,\s*TexCoord0\s*\))");
    // A word before the name declares it, but for a returned value.
    static const std::regex declaration(R"(\b(\w+)\s+TexCoord0\b)");
    static const std::regex varying(R"(\bvarying\s+vec2\s+TexCoord0\b)");
    if (std::regex_search(text, macro)) {
        return false;
    }
    const auto count = [&text](const std::regex& pattern) {
        return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator());
    };
    std::ptrdiff_t declarations = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), declaration); match != std::sregex_iterator();
         ++match) {
        declarations += (*match)[1] != "return" ? 1 : 0;
    }
    return count(lookup) == count(wholeTexel) && declarations == 1 && count(varying) == 1;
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
        THROW_KELPIN_EXCEPTION_AS("There is no aux image required by shader", "Processing");
    }
}

}  // namespace Kelpin::Ogl
