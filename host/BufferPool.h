#pragma once
// Frame-sized byte buffers that go round: taken for a frame and given back once it is done with,
// so that their memory is neither cleared nor faulted in again for the next one. Any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace Kelpin::Host {

class BufferPool {
public:
    /// A buffer given back earlier, or an empty one.
    std::vector<uint8_t> Take() {
        const std::lock_guard lock(mutex_);
        if (kept_.empty()) {
            return {};
        }
        std::vector<uint8_t> buffer = std::move(kept_.back());
        kept_.pop_back();
        return buffer;
    }

    /// Keeps `buffer` for a later Take, up to a few: the frames in flight at once.
    void Give(std::vector<uint8_t> buffer) {
        const std::lock_guard lock(mutex_);
        if (kept_.size() < kMaxKept) {
            kept_.push_back(std::move(buffer));
        }
    }

private:
    static constexpr std::size_t kMaxKept = 8;

    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> kept_;
};

}  // namespace Kelpin::Host
