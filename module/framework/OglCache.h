#pragma once
// OglCache: the base of an algorithm's GPU state between frames. Any thread may drop a reference;
// the cache is always deleted on the OpenGL thread.

#include <atomic>
#include <cstdint>

#include "foundation/RefCount.h"

namespace Kelpin::Ogl {

class OglCache : public IRefCountable {
public:
    OglCache();
    ~OglCache() override;
    OglCache(const OglCache&) = delete;
    OglCache& operator=(const OglCache&) = delete;
    uint32_t AddRef() const final;
    uint32_t GetRefCount() const final;
    /// At zero: deleted at once on the OpenGL thread, else by a "CacheDestroyer" task there.
    uint32_t Release() const final;

private:
    mutable std::atomic<uint32_t> count_{0};
};

/// Throws "Wrong effect cache" for a null cache.
void throwOnNullptr(OglCache* cache);

/// The algorithm's own cache class; std::bad_cast for another one.
template <class T>
T& GetCache(OglCache* cache) {
    throwOnNullptr(cache);
    return dynamic_cast<T&>(*cache);
}

}  // namespace Kelpin::Ogl
