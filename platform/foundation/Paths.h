#pragma once
// Paths and the application's folders.

#include <filesystem>

namespace Kelpin {

using ioPath = std::filesystem::path;

/// The folders an application keeps its files in. Any thread may read them.
class AppLocations {
public:
    struct Locations {
        /// The folder that holds resources/.
        ioPath root;
    };

    /// By default the root is the data folder of the installed libraries
    /// (LIBDIR/../share/kelpin-effects) when it contains resources/, else the nearest folder,
    /// from the running program's own folder upward, that contains resources/. An application
    /// may set it instead, before any effect runs.
    static const Locations& GetLocations();
    static void SetRoot(const ioPath& root);
};

}  // namespace Kelpin
