// The module as the application meets it: what it exports, and loading, rendering, unloading and
// loading it again in one process.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestHost.h"
#include "ogl/OglManager.h"

namespace Kelpin::Test {
namespace {

/// The defined dynamic symbols of the module, one "TYPE NAME" entry each.
std::vector<std::pair<char, std::string>> DefinedSymbols(const std::filesystem::path& module) {
    const std::string command = "nm -D --defined-only '" + module.string() + "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    EXPECT_NE(pipe, nullptr) << command;
    std::vector<std::pair<char, std::string>> symbols;
    if (pipe == nullptr) {
        return symbols;
    }
    std::array<char, 1024> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe.get()) != nullptr) {
        std::istringstream fields(line.data());
        std::string address;
        char type = 0;
        std::string name;
        if (fields >> address >> type >> name) {
            symbols.emplace_back(type, name);
        }
    }
    return symbols;
}

TEST(ModuleExports, RegistratorIsTheOnlyFunction) {
    const auto symbols = DefinedSymbols(Host::Module::DefaultPath());
    ASSERT_FALSE(symbols.empty()) << "nm listed nothing for " << Host::Module::DefaultPath();
    std::vector<std::string> functions;
    for (const auto& [type, name] : symbols) {
        // Text symbols in any binding, and indirect functions.
        if (std::string("TtWwi").find(type) != std::string::npos) {
            functions.push_back(std::string(1, type) + " " + name);
        }
    }
    EXPECT_THAT(functions, ::testing::ElementsAre("T Registrator"));
}

bool IsLoaded(const std::filesystem::path& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

/// The picture with red, green and blue inverted.
Image Inverted(const Image& input) {
    Image inverted = input;
    for (std::size_t i = 0; i < inverted.rgba.size(); ++i) {
        if (i % 4 != 3) {
            inverted.rgba[i] = static_cast<uint8_t>(255 - input.rgba[i]);
        }
    }
    return inverted;
}

TEST(ModuleLifetime, LoadsRendersUnloadsAndLoadsAgain) {
    const auto path = Host::Module::DefaultPath();
    // Another test of this program may hold the module for the whole run; it cannot unload then.
    const bool heldElsewhere = IsLoaded(path);
    const Image input = Pattern(4, 3);
    const Image expected = Inverted(input);
    for (int round = 0; round < 2; ++round) {
        {
            Host::Module module(path);
            ASSERT_TRUE(IsLoaded(path));
            ASSERT_NE(module.GetRegistry().Find("EffectInvert"), nullptr);
            auto effect = module.Factory().CreateOneInputEffect("EffectInvert", Proc::ImplNames::OGL, nullptr);
            boost::intrusive_ptr<Proc::IDataVideo> data = ToFrame(input);
            // The application brings the frame to the GPU first.
            const auto uploader = module.Factory().CreateOneInputEffect("FrameUploader", Proc::ImplNames::OGL, nullptr);
            uploader->Process(data);
            effect->Process(data);
            EXPECT_TRUE(PixelsNear(Download(data), expected, 0)) << "round " << round;
            // Settings nested in others are read by class id, from classes the module records.
            EXPECT_NE(Proc::MakeSettings("EffectColorBrush"), nullptr) << "round " << round;
            effect.reset();
        }
        if (!heldElsewhere) {
            EXPECT_FALSE(IsLoaded(path)) << "the module stayed in memory after round " << round;
            // An unloaded module's classes are gone, not left pointing into unmapped code: a search
            // through every recorded class reads none of them.
            EXPECT_EQ(Proc::MakeSettings("NoSuchSettings"), nullptr) << "round " << round;
        }
    }
}

TEST(ModuleLifetime, AnEffectReleasedAfterUnloadingKeepsTheModuleUntilThen) {
    const auto path = Host::Module::DefaultPath();
    if (IsLoaded(path)) {
        GTEST_SKIP() << "another test of this program holds the module";
    }
    const Image input = Pattern(4, 3);
    boost::intrusive_ptr<Proc::IOneInputEffectVideo> effect;
    boost::intrusive_ptr<Proc::IDataVideo> data = ToFrame(input);
    {
        // Finish and dlclose while the application still holds the effect and its output.
        Host::Module module(path);
        effect = module.Factory().CreateOneInputEffect("EffectInvert", Proc::ImplNames::OGL, nullptr);
        module.Factory().CreateOneInputEffect("FrameUploader", Proc::ImplNames::OGL, nullptr)->Process(data);
        effect->Process(data);
    }
    ASSERT_TRUE(IsLoaded(path)) << "the module was unmapped under an effect still held";
    EXPECT_TRUE(PixelsNear(Download(data), Inverted(input), 0));
    // Its code runs here: its release, and the release of its cache on the OpenGL thread.
    effect.reset();
    data.reset();
    EXPECT_TRUE(IsLoaded(path));
    Ogl::OglManager::GetInstance().Finish();
    EXPECT_FALSE(IsLoaded(path)) << "the module stayed in memory after its last effect went";
}

}  // namespace
}  // namespace Kelpin::Test
