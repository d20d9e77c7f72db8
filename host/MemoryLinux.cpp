// The frame buffers' allocator policy with the GNU C library.
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "Memory.h"

namespace Kelpin::Host {
namespace {

// The library's largest: above a 3840x2160 RGBA frame, so that frame buffers come from the heap
// and are reused ...
constexpr int kMapThreshold = 32 << 20;
// ... and well above the few frames in flight, so that the heap is not handed back between them.
constexpr int kTrimThreshold = 1 << 30;
// A fixed threshold also stops the library from raising it after each free of a mapped block.
constexpr int kLargeBlock = 1 << 20;

constexpr const char* kTunables = "GLIBC_TUNABLES";

}  // namespace

void StartWithHugePages(char** argv) {
    if (std::getenv(kTunables) != nullptr || setenv(kTunables, "glibc.malloc.hugetlb=1", 0) != 0) {
        return;
    }
    // By its own path, which names the process as before; a path cut short to fit is not run.
    std::array<char, PATH_MAX> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
        execv(path.data(), argv);
    }
    unsetenv(kTunables);
}

void KeepFrameBuffers() {
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

void MapLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

}  // namespace Kelpin::Host
