// The application's folders on Linux: found from where this library is installed, or from the
// running program's own path.
#include <dlfcn.h>

#include <mutex>
#include <optional>

#include "foundation/Paths.h"

namespace Kelpin {
namespace {

std::mutex locationsMutex;
std::optional<AppLocations::Locations> locations;

/// The data folder of an installed copy, from the folder that holds this library, when it holds
/// resources/.
std::optional<ioPath> InstalledRoot() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&InstalledRoot), &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    std::error_code error;
    const ioPath library = std::filesystem::absolute(info.dli_fname, error);
    const ioPath root = (library.parent_path() / KELPIN_DATA_FROM_LIB).lexically_normal();
    if (error || !std::filesystem::is_directory(root / "resources", error)) {
        return std::nullopt;
    }
    return root;
}

ioPath FindRoot() {
    if (auto installed = InstalledRoot()) {
        return *installed;
    }
    std::error_code error;
    ioPath folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (ioPath candidate = folder; !candidate.empty(); candidate = candidate.parent_path()) {
        if (std::filesystem::is_directory(candidate / "resources", error)) {
            return candidate;
        }
        if (candidate == candidate.parent_path()) {
            break;
        }
    }
    return folder;
}

}  // namespace

const AppLocations::Locations& AppLocations::GetLocations() {
    const std::lock_guard lock(locationsMutex);
    if (!locations) {
        locations = Locations{FindRoot()};
    }
    return *locations;
}

void AppLocations::SetRoot(const ioPath& root) {
    const std::lock_guard lock(locationsMutex);
    locations = Locations{root};
}

}  // namespace Kelpin
