/*
 * Counts the references to a cache and disposes of it at the last one, directly or through a
 * queued task.
 */
#include "framework/OglCache.h"

#include "framework/Errors.h"
#include "ogl/OglManager.h"

namespace Kelpin::Ogl {
namespace {

class CacheDestroyer final : public IOglTask {
public:
    explicit CacheDestroyer(const OglCache* cache) : IOglTask("CacheDestroyer"), cache_(cache) {}

    void Run(OglManager& /*manager*/, const ShaderStorage& /*storage*/) override {
        delete cache_;
        cache_ = nullptr;
    }

private:
    const OglCache* cache_;
};

}  // namespace

OglCache::OglCache() {
    ++LiveCacheCount();
}

OglCache::~OglCache() {
    --LiveCacheCount();
}

uint32_t OglCache::AddRef() const {
    return ++count_;
}

uint32_t OglCache::GetRefCount() const {
    return count_.load();
}

uint32_t OglCache::Release() const {
    // Keeps the result of this one decrement: a second read of count_ could see another thread's
    // change, or memory already freed.
    const uint32_t count = --count_;
    if (count == 0) {
        if (IsOpenGLThread()) {
            delete this;
        } else {
            // The count is already 0, so the task holds a plain pointer; a counted reference would
            // reach 0 again and delete twice.
            const OglTaskPtr destroyer(new CacheDestroyer(this));
            OglManager::GetInstance().DoBackgroundTask(destroyer);
        }
    }
    return count;
}

void throwOnNullptr(OglCache* cache) {
    if (cache == nullptr) {
        THROW_LOGIC_ERROR("Wrong effect cache");
    }
}

}  // namespace Kelpin::Ogl
