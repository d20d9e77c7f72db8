#pragma once
// Intrusive reference counting shared by every object that crosses between the application and the
// module. Counts are atomic: any thread may take or drop a reference.

#include <atomic>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

namespace Kelpin {

class IRefCountable {
public:
    virtual ~IRefCountable() = default;
    virtual uint32_t AddRef() const = 0;
    virtual uint32_t GetRefCount() const = 0;
    /// Drops one reference and returns the new count; the object deletes itself at zero.
    virtual uint32_t Release() const = 0;
};

/// The counter an implementation of IRefCountable embeds.
class RefCountImpl {
public:
    uint32_t AddRefImpl() const { return ++count_; }
    uint32_t GetRefCountImpl() const { return count_.load(); }
    uint32_t ReleaseImpl() const { return --count_; }

private:
    mutable std::atomic<uint32_t> count_{0};
};

/// Implements the three counting operations of one or more interfaces deriving from IRefCountable.
template <class... Interfaces>
class RefCounted : public Interfaces... {
public:
    uint32_t AddRef() const override { return counter_.AddRefImpl(); }
    uint32_t GetRefCount() const override { return counter_.GetRefCountImpl(); }
    uint32_t Release() const override {
        const uint32_t count = counter_.ReleaseImpl();
        if (count == 0) {
            delete this;
        }
        return count;
    }

private:
    RefCountImpl counter_;
};

inline void intrusive_ptr_add_ref(const IRefCountable* object) {
    object->AddRef();
}
inline void intrusive_ptr_release(const IRefCountable* object) {
    object->Release();
}

}  // namespace Kelpin
