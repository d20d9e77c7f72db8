// The application's folders on Linux: found from the running program's own path.
#include <mutex>
#include <optional>

#include "foundation/Paths.h"

namespace Kelpin {
namespace {

std::mutex locationsMutex;
std::optional<AppLocations::Locations> locations;

ioPath FindRoot() {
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
