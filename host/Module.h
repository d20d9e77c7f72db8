#pragma once
// A loaded effects module: dlopen, Registrator into a registry, and the factory over it. Unloading
// first drains the GL queue, so that no code of the module runs after it is gone.

#include <filesystem>

#include "Registry.h"

namespace Kelpin::Host {

class Module {
public:
    /// Loads the module and calls its Registrator. Throws std::runtime_error with the loader's reason.
    explicit Module(const std::filesystem::path& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const Registry& GetRegistry() const { return registry_; }
    EffectFactory& Factory() { return *factory_; }
    const boost::intrusive_ptr<EffectFactory>& FactoryPtr() const { return factory_; }

    /// The module beside the running program: in the installed LIBDIR, or ../lib/libkelpin-effects.so.
    static std::filesystem::path DefaultPath();
    /// The running program's own file, or an empty path where the system does not tell.
    static std::filesystem::path ProgramPath();

private:
    void* handle_ = nullptr;
    Registry registry_;
    boost::intrusive_ptr<EffectFactory> factory_;
};

}  // namespace Kelpin::Host
