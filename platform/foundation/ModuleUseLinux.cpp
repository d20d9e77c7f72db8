// Holding a loaded library with the dynamic linker: one more reference to it, taken while it has
// objects alive and given back once they are gone.
#include <dlfcn.h>

#include <map>
#include <mutex>
#include <vector>

#include "foundation/ModuleUse.h"

namespace Kelpin {
namespace {

struct Library {
    long objects = 0;
    /// The reference held, or null where the library cannot be held (the program itself).
    void* handle = nullptr;
};

std::mutex librariesMutex;
/// Never destroyed: objects that the application keeps in its own static variables may go after
/// this library's.
std::map<const void*, Library>& Libraries() {
    static auto* libraries = new std::map<const void*, Library>;
    return *libraries;
}

}  // namespace

ModuleUse::ModuleUse(const void* code) : library_(nullptr) {
    Dl_info info{};
    if (dladdr(code, &info) != 0) {
        library_ = info.dli_fbase;
    }
    const std::lock_guard lock(librariesMutex);
    Library& library = Libraries()[library_];
    ++library.objects;
    if (library.handle == nullptr && info.dli_fname != nullptr) {
        // No new load: the library is in memory, as the object's code shows.
        library.handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
}

ModuleUse::~ModuleUse() {
    // The library stays: its code is still running, in the destructor that ends here.
    const std::lock_guard lock(librariesMutex);
    --Libraries()[library_].objects;
}

void ModuleUse::LetGoOfUnused() {
    std::vector<void*> handles;
    {
        const std::lock_guard lock(librariesMutex);
        auto& libraries = Libraries();
        for (auto entry = libraries.begin(); entry != libraries.end();) {
            if (entry->second.objects == 0) {
                if (entry->second.handle != nullptr) {
                    handles.push_back(entry->second.handle);
                }
                entry = libraries.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    // Outside the lock: unloading runs the library's static destructors.
    for (void* handle : handles) {
        dlclose(handle);
    }
}

}  // namespace Kelpin
