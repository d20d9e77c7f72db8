#pragma once
// Keeps a plug-in module in memory while an object whose code lies in it is alive. An application
// that unloads the module before it lets go of such an object would otherwise call into unmapped
// code when it finally does; OglManager::Finish lets the module go once no such object is left, so
// that unloading it then unmaps it. Any thread.

namespace Kelpin {

class ModuleUse {
public:
    /// Counts an object of the shared library that holds `code`, the address of any of its
    /// functions or variables, and holds that library loaded.
    explicit ModuleUse(const void* code);
    ~ModuleUse();
    ModuleUse(const ModuleUse&) = delete;
    ModuleUse& operator=(const ModuleUse&) = delete;

    /// Lets go of every library none of whose counted objects is alive. Never call it from code
    /// of such a library.
    static void LetGoOfUnused();

private:
    /// Where the library lies in memory, which tells it apart.
    const void* library_;
};

}  // namespace Kelpin
