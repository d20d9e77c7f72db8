#include "ISF/ISFBaseEffect.h"

#include <atomic>
#include <ctime>

#include <fmt/format.h>
#include <boost/exception/diagnostic_information.hpp>

#include "framework/Errors.h"
#include "helpers/ISFNames.h"

namespace Kelpin::Ogl::ISF {
namespace {

namespace Names = Proc::ISF;

const std::string kDefaultVertexShader = R"glsl(attribute vec4 vbo_xy_uv;
varying vec2 TexCoord0;

void main() {
    gl_Position = vec4(vbo_xy_uv.zw, 0., 1.);
    TexCoord0 = vbo_xy_uv.xy;
}
)glsl";

std::atomic<uint64_t> configurations{0};

void Clear(const Frame& frame, const ShaderStorage& storage, const Proc::ColorF& color) {
    storage.FBO().Attach(frame.GetFirstTexture());
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

constexpr Proc::ColorF kTransparent{0, 0, 0, 0};

}  // namespace

ISFBaseEffect::~ISFBaseEffect() = default;

void ISFBaseEffect::Configure(const Proc::BaseSettingsISF& settings) {
    const std::string& fragmentSource = settings.GetPixelShader();
    const std::string& vertexSource = settings.GetVertexShader();
    // A description that cannot be read leaves the previous configuration rendering as it was.
    auto parser = std::make_unique<ISFParser>(settings.GetConfig(), vertexSource, fragmentSource);
    try {
        parser->AddParamsFromISF();
        parser->AddUsedBuiltins();
    } catch (const std::exception& error) {
        THROW_KELPIN_EXCEPTION("Error parsing JSON: " + boost::diagnostic_information(error));
    }
    parser_ = std::move(parser);
    std::string fragment = parser_->GetFragmentText();
    std::string vertex = parser_->GetVertexText();
    uint64_t hash = HashText(fragment);
    if (vertex.empty()) {
        vertex = kDefaultVertexShader;
    } else {
        // Programs of one fragment text and different vertex texts must not share a name.
        hash = HashText(vertex, HashText(std::string(1, '\0'), hash));
    }
    sources_ = std::make_unique<ShaderSources>(
        ShaderSources{"EffectISF_" + std::to_string(hash), vertex, [fragment] { return fragment; }, "ISFBaseEffect"});
    uniforms_ = parser_->elements;
    passes_ = ISFParser::GetPasses(uniforms_);
    images_ = ISFParser::GetImages(uniforms_);
    errorColor_ = settings.GetErrorColor();
    imageFrames_.clear();
    for (std::size_t i = 0; i < images_.size(); ++i) {
        imageFrames_.push_back(Frame::Create());
    }
    workFrame_ = Frame::Create();
    firstFrame_ = true;
    lastTime_ = 0;
    frameIndex_ = 0;
    configuration_ = ++configurations;
}

void ISFBaseEffect::Processing(FramePtr& dst, std::vector<FramePtr>& inputs, double time, double progress,
                               const ShaderStorage& storage, OglCache* cache) {
    if (!sources_) {
        THROW_KELPIN_EXCEPTION("Shader is not set");
    }
    auto& targets = GetCache<ISFOGLCache>(cache);
    if (!images_.empty() && inputs.size() != images_.size()) {
        FillErrorColor(dst, storage);
        return;
    }
    const Conf::FrameInfo& output = dst->GetFrameInfo();
    if (!targets.MadeFor(configuration_, dst->GetPixelFormat(), output)) {
        // Targets follow the configuration and the output; new ones start cleared.
        targets.Reset(configuration_, dst->GetPixelFormat(), output);
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
        if (images_.size() + passes_.size() > static_cast<std::size_t>(units)) {
            THROW_KELPIN_EXCEPTION(
                fmt::format("The shader reads {} images and {} pass targets, more than the {} "
                            "texture units there are",
                            images_.size(), passes_.size(), units));
        }
        for (const auto& [name, pass] : passes_) {
            targets.AddItem(name, pass, dst->GetColorSpace(), dst->GetPixelFormat(), output, storage);
        }
        for (int i = 0; i < targets.GetItemCount(); ++i) {
            Clear(*targets.GetItem(i)->GetTargetFrame(), storage, kTransparent);
        }
    }
    for (int i = 0; i < targets.GetItemCount(); ++i) {
        const ISFOGLCacheItem& item = *targets.GetItem(i);
        if (!item.GetPassElement().persistent || firstFrame_) {
            Clear(*item.GetTargetFrame(), storage, kTransparent);
        }
    }
    const std::size_t count = std::min(inputs.size(), imageFrames_.size());
    // Allocate keeps the textures while the format stays, so this follows a new frame size only.
    for (std::size_t j = 0; j < count; ++j) {
        imageFrames_[j]->Allocate(inputs[j]->GetColorSpace(), inputs[j]->GetPixelFormat(), inputs[j]->GetFrameInfo());
    }
    workFrame_->Allocate(dst->GetColorSpace(), dst->GetPixelFormat(), output);
    Clear(*workFrame_, storage, kTransparent);

    for (std::size_t j = 0; j < count; ++j) {
        storage.FBO().Attach(imageFrames_[j]->GetFirstTexture());
        inputs[j]->Draw(storage.FrameQuad(), storage);
    }
    SetBuiltinUniforms(dst, time, progress);

    const int passCount = std::max<int>(static_cast<int>(passes_.size()), 1);
    for (int i = 0; i < passCount; ++i) {
        if (uniforms_.contains(Names::PASSINDEX)) {
            uniforms_[Names::PASSINDEX] = i;
        }
        RenderPass(storage, targets);
        if (const ISFOGLCacheItem* item = targets.GetItem(i)) {
            storage.FBO().Attach(*item->GetTargetTexture());
            workFrame_->Draw(storage.Quad(), storage);
        }
    }
    if (const ISFOGLCacheItem* last = targets.GetItem(passCount - 1)) {
        storage.FBO().Attach(workFrame_->GetFirstTexture());
        last->GetTargetFrame()->Draw(storage.Quad(), storage);
    }
    storage.FBO().Attach(dst->GetFirstTexture());
    workFrame_->Draw(storage.FrameQuad(), storage);

    firstFrame_ = false;
    lastTime_ = time;
    ++frameIndex_;
}

void ISFBaseEffect::RenderPass(const ShaderStorage& storage, const ISFOGLCache& cache) {
    ShaderProgram& program = storage.MakeShader(*sources_);
    storage.FBO().Attach(workFrame_->GetFirstTexture());
    program.Use();
    for (std::size_t j = 0; j < images_.size(); ++j) {
        program.Uniform(images_[j].first, static_cast<int>(j));
        if (j < imageFrames_.size() && imageFrames_[j]->IsAllocated()) {
            imageFrames_[j]->GetFirstTexture().Use(static_cast<int>(j));
        }
    }
    parser_->elements = uniforms_;
    parser_->ApplyUniforms(program);
    for (int k = 0; k < cache.GetItemCount(); ++k) {
        const ISFOGLCacheItem& item = *cache.GetItem(k);
        const std::string name = item.GetTargetName();
        if (name.empty()) {
            continue;
        }
        const int unit = k + static_cast<int>(images_.size());
        program.Uniform(name, unit);
        item.GetTargetTexture()->Use(unit);
    }
    storage.Quad().Activate();
    storage.Quad().Draw(program);
}

void ISFBaseEffect::Set(const std::string& name, std::any value) {
    const auto found = uniforms_.find(name);
    // PROGRESS is an ordinary input and may have been declared with another type; it keeps it.
    if (found != uniforms_.end() && found->second.type() == value.type()) {
        found->second = std::move(value);
    }
}

void ISFBaseEffect::SetBuiltinUniforms(const FramePtr& dst, double time, double progress) {
    const Conf::FrameInfo& info = dst->GetFrameInfo();
    Set(Names::RENDERSIZE, glm::vec2(static_cast<float>(info.width), static_cast<float>(info.height)));
    Set(Names::TIME, static_cast<float>(time));
    Set(Names::TIMEDELTA, firstFrame_ ? 0.0F : static_cast<float>(time - lastTime_));
    if (uniforms_.contains(Names::DATE)) {
        Set(Names::DATE, GetDateValue());
    }
    Set(Names::FRAMEINDEX, frameIndex_);
    Set(Names::PROGRESS, static_cast<float>(progress));
}

void ISFBaseEffect::FillErrorColor(const FramePtr& dst, const ShaderStorage& storage) const {
    Clear(*dst, storage, errorColor_);
}

glm::vec4 ISFBaseEffect::GetDateValue() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    constexpr int kSecondsAnHour = 3600;
    constexpr int kSecondsAMinute = 60;
    return {static_cast<float>(local.tm_year + 1900), static_cast<float>(local.tm_mon + 1),
            static_cast<float>(local.tm_mday),
            static_cast<float>(local.tm_hour * kSecondsAnHour + local.tm_min * kSecondsAMinute + local.tm_sec)};
}

}  // namespace Kelpin::Ogl::ISF
