#pragma once
// What the tests over every registration share: the registered ids as test parameters, inputs of
// any size, format and pixel aspect, one frame of any kind of effect, its settings from JSON, from
// its example file or past their ranges, and the GPU objects alive.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/packing.hpp>

#include "EffectInstance.h"
#include "TestHost.h"
#include "foundation/Exception.h"
#include "ogl/Mesh.h"
#include "ogl/OglManager.h"
#include "ogl/ShaderStorage.h"
#include "proc/ImageHandler.h"

namespace Kelpin::Test {

/// Every registered class id, in registration order.
inline std::vector<std::string> RegisteredIds() {
    std::vector<std::string> ids;
    for (const auto& registration : TheModule().GetRegistry().Registrations()) {
        ids.push_back(registration.classId);
    }
    return ids;
}

/// A class id as a test name.
inline std::string IdName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

/// Registrations that render nothing without a shader of their own, and what their frames then
/// say where the wrapper does not pass them through.
inline const char* NeedsShaderMessage(const std::string& classId) {
    if (classId == "EffectTemplateQon" || classId == "TransitionTemplateQon") {
        return "Shader is not provided by effect init";
    }
    return nullptr;
}

/// Refusals that are sound: settings in pixels or codes that a frame or the colour tables
/// cannot meet, which the effect names instead of drawing.
inline bool IsSoundRefusal(const std::string& classId, const std::string& message) {
    static const std::vector<std::pair<std::string, std::string>> kRefusals{
        {"EffectCrop", "The crop rectangle lies outside the frame"},
        {"EffectZoom", "The zoom rectangle is empty or inverted"},
        {"Resizer", "The crops leave nothing of the picture"},
        {"ColorSpaceConverter", "are not supported"}};
    return std::ranges::any_of(kRefusals, [&](const auto& refusal) {
        return refusal.first == classId && message.find(refusal.second) != std::string::npos;
    });
}

struct FrameShape {
    int width = 24;
    int height = 16;
    PixFmt format = PixFmt::RGBA;
    int aspectNum = 1;
    int aspectDen = 1;
};

/// The pattern as a GPU frame of that shape: half floats for RGBAHalf, alpha dropped for RGB.
inline Ogl::DataVideoPtr UploadShaped(const Image& image, const FrameShape& shape, int64_t timeStamp,
                                      int64_t duration = 0) {
    std::vector<uint8_t> pixels;
    if (shape.format == PixFmt::RGBAHalf) {
        pixels.resize(image.rgba.size() * 2);
        for (std::size_t i = 0; i < image.rgba.size(); ++i) {
            const uint16_t half = glm::packHalf1x16(static_cast<float>(image.rgba[i]) / 255.0F);
            std::memcpy(pixels.data() + i * 2, &half, 2);
        }
    } else if (shape.format == PixFmt::RGB) {
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            pixels.insert(pixels.end(), image.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                          image.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    } else {
        pixels = image.rgba;
    }
    auto frame =
        Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, shape.format,
                                  {image.width, image.height, shape.aspectNum, shape.aspectDen}, std::move(pixels));
    frame->SetTimeStamp(timeStamp);
    frame->SetDuration(duration);
    return frame;
}

/// One registered effect driven as the application drives it, over a clip of one second.
class Subject {
public:
    static constexpr int64_t kClipLength = 1000000;

    explicit Subject(const std::string& classId)
        : instance_(Factory(), TheModule().GetRegistry(), classId), classId_(classId) {
        instance_.Effect().SetProgress({0, kClipLength});
    }

    const std::string& Id() const { return classId_; }
    Host::InputKind Kind() const { return instance_.Kind(); }
    Proc::IEffect& Effect() { return instance_.Effect(); }
    Host::EffectInstance& Instance() { return instance_; }

    /// Inputs this effect takes: the pattern, then a second one, then for a list a third.
    std::vector<Ogl::DataVideoPtr> Inputs(const FrameShape& shape, double progress) const {
        const auto timeStamp = static_cast<int64_t>(std::llround(progress * kClipLength));
        std::vector<Ogl::DataVideoPtr> inputs{UploadShaped(Pattern(shape.width, shape.height, 0), shape, timeStamp)};
        if (Kind() != Host::InputKind::OneInput) {
            inputs.push_back(UploadShaped(Pattern(shape.width, shape.height, 5), shape, timeStamp));
        }
        if (Kind() == Host::InputKind::VarInput) {
            inputs.push_back(UploadShaped(Pattern(shape.width, shape.height, 9), shape, timeStamp));
        }
        return inputs;
    }

    /// Submits one frame of these inputs; the output is complete once waited for.
    Ogl::DataVideoPtr Submit(const std::vector<Ogl::DataVideoPtr>& inputs) { return instance_.Process(inputs); }

    /// One frame at `progress` of the clip, waited for.
    Image Render(const FrameShape& shape = {}, double progress = 0.5) {
        const auto output = Submit(Inputs(shape, progress));
        output->Wait();
        return {output->GetFrameInfo().width, output->GetFrameInfo().height, output->DownloadRGBA8()};
    }

    void Set(const std::string& json) { Effect().SetSettings(Core::Property::FromJsonText(json)); }
    void Set(const Proc::Settings& settings) { Effect().SetSettings(settings); }

    /// Applies examples/<id>.json when there is one.
    bool ApplyExample() { return Host::ApplyExampleSettings(instance_).has_value(); }

private:
    Host::EffectInstance instance_;
    std::string classId_;
};

/// The settings of examples/<id>.json over the defaults, or none.
inline std::unique_ptr<Proc::Settings> ExampleSettings(const std::string& classId) {
    Subject subject(classId);
    if (!subject.ApplyExample()) {
        return nullptr;
    }
    return subject.Effect().GetSettings().Clone();
}

/// The message of whatever `render` throws, or none.
template <class F>
std::optional<std::string> FailureOf(F&& render) {
    try {
        render();
    } catch (const std::exception& error) {
        return DescribeException(error);
    }
    return std::nullopt;
}

/// What a field may be set to from JSON at its ends: its minimum and maximum, an enumeration's
/// first and last names, both truth values.
inline std::vector<Core::Property::Json> FieldEnds(const Proc::FieldDescription& field) {
    using Json = Core::Property::Json;
    if (field.type == "enum" && !field.values.empty()) {
        return {Json(field.values.front()), Json(field.values.back())};
    }
    if (field.type == "bool") {
        return {Json(false), Json(true)};
    }
    if (!field.min || !field.max) {
        return {};
    }
    // Lists and points: every number at the end.
    if (field.defaultValue.AsJson().is_array()) {
        const std::size_t size = field.defaultValue.AsJson().size();
        return {Json(std::vector<double>(size, *field.min)), Json(std::vector<double>(size, *field.max))};
    }
    return {Json(*field.min), Json(*field.max)};
}

/// Textures handed out, buffers and effect caches alive, after the GL queue has drained.
struct LiveObjects {
    std::size_t textures = 0;
    std::size_t buffers = 0;
    std::ptrdiff_t caches = 0;

    bool operator==(const LiveObjects&) const = default;
};

inline LiveObjects CountLiveObjects() {
    auto& manager = Ogl::OglManager::GetInstance();
    // Caches and textures let go on other threads are freed by work queued behind this.
    manager.Finish();
    manager.Finish();
    LiveObjects live;
    manager.Invoke([&](const Ogl::ShaderStorage&) {
        live.textures = manager.Pool().LiveCount();
        live.buffers = Ogl::GLBuffer::LiveCount();
    });
    live.caches = Ogl::LiveCacheCount().load();
    return live;
}

inline std::ostream& operator<<(std::ostream& out, const LiveObjects& live) {
    return out << fmt::format("{} textures, {} buffers, {} caches", live.textures, live.buffers, live.caches);
}

}  // namespace Kelpin::Test
