/*
 * Turns a shader description into a configuration and renders frames from it. Configure parses the
 * text and stamps the result with a serial; Processing compares that serial with the last one it
 * drew to decide when to start over. Inputs are drawn into image frames, built-in values are set,
 * and the passes run in order, drawing on workFrame_ and reading the cached targets. The result is
 * copied to dst, and the time and frame counters move on at the very end.
 */
#include "ISF/ISFBaseEffect.h"

#include <atomic>
#include <ctime>

#include <fmt/format.h>
#include <boost/exception/get_error_info.hpp>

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

// Atomic since Configure may run on several threads at once. It is incremented before use, so the
// first serial is 1 and 0 can mean that nothing was rendered.
std::atomic<uint64_t> configurations{0};

void Clear(const Frame& frame, const ShaderStorage& storage, const Proc::ColorF& color) {
    storage.FBO().Attach(frame.GetFirstTexture());
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

constexpr Proc::ColorF kTransparent{0, 0, 0, 0};

/// What a reader of the description needs of a failure: the reader's own message, or the JSON
/// library's text with its position, without its bracketed code.
std::string Reason(const std::exception& error) {
    if (const auto* description = boost::get_error_info<TagDescription>(error)) {
        return *description;
    }
    std::string text = error.what();
    if (text.starts_with("[json.exception.")) {
        if (const auto end = text.find("] "); end != std::string::npos) {
            text.erase(0, end + 2);
        }
    }
    return text;
}

}  // namespace

ISFBaseEffect::~ISFBaseEffect() = default;

void CheckShaderLength(const std::string& text, const char* what) {
    if (text.size() > ISFBaseEffect::kMaxShaderLength) {
        THROW_KELPIN_EXCEPTION(fmt::format("The {} is {} bytes long; a shader may have at most {}", what, text.size(),
                                           ISFBaseEffect::kMaxShaderLength));
    }
}

std::shared_ptr<const ISFConfiguration> ISFBaseEffect::Configure(const Proc::BaseSettingsISF& settings) {
    const std::string& fragmentSource = settings.GetPixelShader();
    const std::string& vertexSource = settings.GetVertexShader();
    CheckShaderLength(fragmentSource, "fragment shader");
    CheckShaderLength(vertexSource, "vertex shader");
    ISFParser parser(settings.GetConfig(), vertexSource, fragmentSource);
    try {
        parser.AddParamsFromISF();
        parser.AddUsedBuiltins();
    } catch (const std::exception& error) {
        THROW_KELPIN_EXCEPTION("Error parsing JSON: " + Reason(error));
    }
    std::string fragment = parser.GetFragmentText();
    std::string vertex = parser.GetVertexText();
    uint64_t hash = HashText(fragment);
    if (vertex.empty()) {
        vertex = kDefaultVertexShader;
    } else {
        // Programs of one fragment text and different vertex texts must not share a name.
        hash = HashText(vertex, HashText(std::string(1, '\0'), hash));
    }
    auto configuration = std::make_shared<ISFConfiguration>();
    configuration->sources =
        ShaderSources::FromText("EffectISF_" + std::to_string(hash), vertex, std::move(fragment), "ISFBaseEffect");
    configuration->uniforms = parser.elements;
    configuration->passes = ISFParser::GetPasses(configuration->uniforms);
    configuration->images = ISFParser::GetImages(configuration->uniforms);
    configuration->errorColor = settings.GetErrorColor();
    // Reading the same description again still gives a new serial, so setting it anew restarts the
    // rendering from its first frame.
    configuration->serial = ++configurations;
    return configuration;
}

void ISFBaseEffect::Processing(const ISFConfiguration& configuration, FramePtr& dst, std::vector<FramePtr>& inputs,
                               double time, double progress, const ShaderStorage& storage, OglCache* cache,
                               const std::string& progressInput) {
    auto& targets = GetCache<ISFOGLCache>(cache);
    if (rendered_ != configuration.serial) {
        rendered_ = configuration.serial;
        // A private copy, because built-in values are written into it on each frame while the
        // configuration is shared and constant.
        uniforms_ = configuration.uniforms;
        imageFrames_.clear();
        for (std::size_t i = 0; i < configuration.images.size(); ++i) {
            imageFrames_.push_back(Frame::Create());
        }
        workFrame_ = Frame::Create();
        firstFrame_ = true;
        lastTime_ = 0;
        frameIndex_ = 0;
    }
    const auto& passes = configuration.passes;
    const auto& images = configuration.images;
    // A wrong number of inputs fills dst with the error colour and leaves the time and frame
    // counters as they were. A description without image inputs accepts any number and ignores
    // them.
    if (!images.empty() && inputs.size() != images.size()) {
        Clear(*dst, storage, configuration.errorColor);
        return;
    }
    const Conf::FrameInfo& output = dst->GetFrameInfo();
    if (!targets.MadeFor(configuration.serial, dst->GetPixelFormat(), output)) {
        // Targets follow the configuration and the output; new ones start cleared.
        targets.Reset(configuration.serial, dst->GetPixelFormat(), output);
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
        // RenderPass gives images the first units and targets the following ones by position, so
        // an unnamed pass counts here too. With 16 units, 3 images and 14 passes make 17 and are
        // refused.
        if (images.size() + passes.size() > static_cast<std::size_t>(units)) {
            THROW_KELPIN_EXCEPTION(
                fmt::format("The shader reads {} images and {} pass targets, more than the {} "
                            "texture units there are",
                            images.size(), passes.size(), units));
        }
        for (const auto& [name, pass] : passes) {
            targets.AddItem(name, pass, dst->GetColorSpace(), dst->GetPixelFormat(), output, storage);
        }
        for (int i = 0; i < targets.GetItemCount(); ++i) {
            Clear(*targets.GetItem(i)->GetTargetFrame(), storage, kTransparent);
        }
    }
    for (int i = 0; i < targets.GetItemCount(); ++i) {
        const ISFOGLCacheItem& item = *targets.GetItem(i);
        // A persistent target keeps what the previous frame left in it, which lets a shader
        // accumulate over time; the first frame has nothing to keep.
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
    if (!progressInput.empty()) {
        Set(progressInput, static_cast<float>(progress));
    }

    // A description without passes still draws once; it has no targets, so both GetItem calls
    // return null and workFrame_ goes straight to dst.
    const int passCount = std::max<int>(static_cast<int>(passes.size()), 1);
    for (int i = 0; i < passCount; ++i) {
        // Tested first because operator[] would add the name to the map, and ApplyUniforms would
        // then be given a uniform the description does not have.
        if (uniforms_.contains(Names::PASSINDEX)) {
            uniforms_[Names::PASSINDEX] = i;
        }
        RenderPass(configuration, storage, targets);
        // Copied before the next pass starts, so that pass i + 1 can read what pass i drew. The
        // pass is drawn at the output's size and brought to the target's size here.
        if (const ISFOGLCacheItem* item = targets.GetItem(i)) {
            storage.FBO().Attach(*item->GetTargetTexture());
            workFrame_->Draw(storage.Quad(), storage);
        }
    }
    // Takes the last pass back from its target, so that the output shows the target's resolution:
    // with a target of 960 x 540 and an output of 1920 x 1080, the picture is the enlarged small
    // one.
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

void ISFBaseEffect::RenderPass(const ISFConfiguration& configuration, const ShaderStorage& storage,
                               const ISFOGLCache& cache) {
    ShaderProgram& program = storage.MakeShader(configuration.sources);
    // Drawing into workFrame_ and not into the pass's target lets the program sample the named
    // targets, its own included, without reading the texture it writes.
    storage.FBO().Attach(workFrame_->GetFirstTexture());
    program.Use();
    const auto& images = configuration.images;
    for (std::size_t j = 0; j < images.size(); ++j) {
        program.Uniform(images[j].first, static_cast<int>(j));
        if (j < imageFrames_.size() && imageFrames_[j]->IsAllocated()) {
            imageFrames_[j]->GetFirstTexture().Use(static_cast<int>(j));
        }
    }
    ISFParser::ApplyUniforms(uniforms_, program);
    for (int k = 0; k < cache.GetItemCount(); ++k) {
        const ISFOGLCacheItem& item = *cache.GetItem(k);
        const std::string name = item.GetTargetName();
        if (name.empty()) {
            continue;
        }
        // An unnamed target is skipped but keeps its number: with 2 images, the target at index 2
        // uses unit 4.
        const int unit = k + static_cast<int>(images.size());
        program.Uniform(name, unit);
        item.GetTargetTexture()->Use(unit);
    }
    storage.Quad().Activate();
    storage.Quad().Draw(program);
}

void ISFBaseEffect::Set(const std::string& name, std::any value) {
    // A name the description lacks is ignored, and the held type must match exactly: a double
    // offered to a float would be dropped without a message, hence the casts in the callers.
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
    // Without the first-frame case, a rendering that starts at 12.5 seconds would report 12.5 as
    // its first step. The difference is taken in double before it is narrowed.
    Set(Names::TIMEDELTA, firstFrame_ ? 0.0F : static_cast<float>(time - lastTime_));
    if (uniforms_.contains(Names::DATE)) {
        Set(Names::DATE, GetDateValue());
    }
    Set(Names::FRAMEINDEX, frameIndex_);
    Set(Names::PROGRESS, static_cast<float>(progress));
}

glm::vec4 ISFBaseEffect::GetDateValue() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    constexpr int kSecondsAnHour = 3600;
    constexpr int kSecondsAMinute = 60;
    // tm_year counts from 1900 and tm_mon from 0. The last component is the seconds since local
    // midnight: 13:45:10 gives 46800 + 2700 + 10 = 49510.
    return {static_cast<float>(local.tm_year + 1900), static_cast<float>(local.tm_mon + 1),
            static_cast<float>(local.tm_mday),
            static_cast<float>(local.tm_hour * kSecondsAnHour + local.tm_min * kSecondsAMinute + local.tm_sec)};
}

}  // namespace Kelpin::Ogl::ISF
