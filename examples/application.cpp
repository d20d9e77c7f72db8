// An application of the effects module: it loads the module, inverts a frame, plays a crossfade
// from its first frame to its last and unloads the module. Run from the source folder, or give it
// the module's path.
#include <dlfcn.h>

#include <cstdio>
#include <map>

#include "ogl/DataVideoOGL.h"
#include "ogl/OglManager.h"
#include "proc/Registry.h"
#include "settings/framework/FrameworkSettings.h"

using namespace Kelpin;
using Frame = boost::intrusive_ptr<Proc::IDataVideo>;

// What the module's Registrator tells: the factory of each settings class.
struct Registry final : Proc::IEffectRegistry {
    std::map<std::string, Proc::OneInputEffectFactory> one;
    std::map<std::string, Proc::TwoInputEffectFactory> two;
    std::map<std::string, Proc::VarInputEffectFactory> list;
    void RegisterOneInputEffect(const std::string& id, const std::string&, Proc::OneInputEffectFactory f) override {
        one[id] = f;
    }
    void RegisterTwoInputEffect(const std::string& id, const std::string&, Proc::TwoInputEffectFactory f) override {
        two[id] = f;
    }
    void RegisterVarInputEffect(const std::string& id, const std::string&, Proc::VarInputEffectFactory f) override {
        list[id] = f;
    }
};

// Effects with two or more inputs pass each through the application's frame uploader. This
// application's frames are all on the GPU already, so its uploader leaves them as they are.
struct Uploader final : RefCounted<Proc::IOneInputEffectVideo> {
    Proc::SettingsFrameUploader settings;
    using IOneInputEffectVideo::SetSettings;
    void SetSettings(const Proc::Settings&) override {}
    const Proc::Settings& GetSettings() const override { return settings; }
    void ReleaseResources() override {}
    Proc::FrameAllocType GetFrameAllocType() const override { return Proc::FrameAllocType::GpuOutput; }
    Core::Property GetStatistic() const override { return {}; }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>&) override {}
    void Process(Frame&) override {}
};

// Effects ask the application's factory for the uploader, and for the effects they chain.
struct Factory final : RefCounted<Proc::IEffectFactory> {
    explicit Factory(const Registry& known) : registry(known) {}
    boost::intrusive_ptr<Proc::IOneInputEffectVideo> CreateOneInputEffect(const std::string& id, const std::string&,
                                                                          const void*) override {
        if (id == Proc::SettingsFrameUploader::CLASS_ID) {
            return new Uploader;
        }
        return registry.one.at(id)(this);
    }
    boost::intrusive_ptr<Proc::ITwoInputEffectVideo> CreateTwoInputEffect(const std::string& id, const std::string&,
                                                                          const void*) override {
        return registry.two.at(id)(this, nullptr);
    }
    const Registry& registry;
};

// A frame of two pixels, RGBA, rows from the top, uploaded to the GPU: 40 ms from `timeStamp` (µs).
Frame Upload(std::vector<uint8_t> rgba, int64_t timeStamp) {
    auto frame = Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, PixFmt::RGBA, {2, 1, 1, 1}, std::move(rgba));
    frame->SetTimeStamp(timeStamp);
    frame->SetDuration(40000);
    return frame;
}

// The frame's pixels, once the OpenGL thread has drawn them.
std::vector<uint8_t> Download(const Frame& frame) {
    return static_cast<Ogl::DataVideoOGL&>(*frame).DownloadRGBA8();
}

int main(int argc, char** argv) {
    Ogl::OglManager::GetInstance();  // the OpenGL thread; made before the module, it outlives it
    void* module = dlopen(argc > 1 ? argv[1] : "build/lib/libkelpin-effects.so", RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    Registry registry;
    reinterpret_cast<Proc::RegistratorFunction>(dlsym(module, "Registrator"))(&registry);
    bool right = true;
    {
        const boost::intrusive_ptr<Factory> factory(new Factory(registry));
        const std::vector<uint8_t> a{255, 0, 0, 255, 0, 0, 255, 128};
        const std::vector<uint8_t> b{0, 255, 0, 255, 255, 255, 255, 255};

        const auto invert = factory->CreateOneInputEffect("EffectInvert", Proc::ImplNames::OGL, nullptr);
        invert->SetSettings(Core::Property::FromJsonText(R"({"intensity": 1})"));
        Frame frame = Upload(a, 0);
        invert->Process(frame);  // returns at once with the output, drawn later
        right = Download(frame) == std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 0, 128};

        // 25 frames from 0 s. A two-input effect takes the progress at the end of a frame, so the
        // mapping starts at the end of the first frame and lasts 24 frames.
        const auto crossfade = factory->CreateTwoInputEffect("TransitionCrossfade", Proc::ImplNames::OGL, nullptr);
        crossfade->SetProgress({40000, 24 * 40000});
        for (const int index : {0, 24}) {
            Frame first = Upload(a, index * 40000);
            crossfade->Process(first, Upload(b, index * 40000));
            right = right && Download(first) == (index == 0 ? a : b);
        }
    }  // the frames and the effects go first
    Ogl::OglManager::GetInstance().Finish();
    dlclose(module);
    std::puts(right ? "Inverted a frame and played a crossfade" : "Wrong pixels");
    return right ? 0 : 1;
}
