// Loading a module with the dynamic linker.
#include <dlfcn.h>

#include <stdexcept>

#include <fmt/format.h>

#include "Module.h"
#include "ogl/OglManager.h"

namespace Kelpin::Host {
namespace {

void* Open(const std::filesystem::path& path) {
    // The GL manager must outlive the module, so it is made first.
    Ogl::OglManager::GetInstance();
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

Module::Module(const std::filesystem::path& path) : handle_(Open(path)) {
    if (handle_ == nullptr) {
        throw std::runtime_error(fmt::format("Cannot load the effects module: {}", dlerror()));
    }
    auto registrator = reinterpret_cast<Proc::RegistratorFunction>(dlsym(handle_, "Registrator"));
    if (registrator == nullptr) {
        dlclose(handle_);
        throw std::runtime_error(fmt::format("{} exports no Registrator", path.string()));
    }
    registrator(&registry_);
    factory_ = new EffectFactory(registry_);
}

Module::~Module() {
    factory_.reset();
    Ogl::OglManager::GetInstance().Finish();
    dlclose(handle_);
}

std::filesystem::path Module::DefaultPath() {
    const auto folder = ProgramPath().parent_path();
    // Installed, the libraries lie in LIBDIR; in the build tree, in lib beside bin.
    const auto installed = (folder / KELPIN_LIB_FROM_BIN / "libkelpin-effects.so").lexically_normal();
    std::error_code error;
    if (std::filesystem::is_regular_file(installed, error)) {
        return installed;
    }
    return folder.parent_path() / "lib" / "libkelpin-effects.so";
}

std::filesystem::path Module::ProgramPath() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

}  // namespace Kelpin::Host
