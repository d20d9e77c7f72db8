#include "framework/Errors.h"
#include "transitions/sweep/ProgressShaders.h"

namespace Kelpin::Ogl {

void ProgressControlledShaderBase::RegisterInShaderStorage() {
    auto keeper = std::make_unique<ShaderSourceKeeper>(
        name_, VShader::Id::FullFrame, [this] { return GetBodySource() + GetMainSource(); },
        "ProgressControlledShaderBase");
    keeper_.swap(keeper);
}

std::string ProgressControlledShaderBase::GetMainSource() const {
    return R"glsl(
void main() {
    direction = _direction;
    gl_FragColor = FramePixelForProgress(TexCoord0, progress);
}
)glsl";
}

ShaderProgram& ProgressControlledShaderBase::GetShaderProgram(const ShaderStorage& storage) const {
    if (!keeper_) {
        THROW_EFFECT_EXCEPTION("Shader not initialized and registered in shader storage.");
    }
    return storage.MakeShader(*keeper_);
}

}  // namespace Kelpin::Ogl
