// Where the host finds the example settings on Linux: in the installed data folder, or from the
// running program's own path upward, the way the platform finds resources/.
#include <system_error>

#include "EffectInstance.h"

namespace Kelpin::Host {

std::optional<std::filesystem::path> FindExampleSettings(const std::string& classId) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    const auto installed = (program.parent_path() / KELPIN_DATA_FROM_BIN / "examples").lexically_normal();
    if (std::filesystem::is_directory(installed, error)) {
        auto file = installed / (classId + ".json");
        return std::filesystem::is_regular_file(file, error) ? std::optional(file) : std::nullopt;
    }
    for (auto folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (std::filesystem::is_directory(folder / "examples", error)) {
            auto file = folder / "examples" / (classId + ".json");
            if (std::filesystem::is_regular_file(file, error)) {
                return file;
            }
            return std::nullopt;
        }
        if (folder == folder.parent_path()) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace Kelpin::Host
