#pragma once
// IOglTask: GPU work that the GL manager runs on the OpenGL thread. A task is made on any thread,
// attached to the frame it fills (or handed to DoBackgroundTask) and run once.

#include <string>

#include "foundation/RefCount.h"
#include "proc/GpuTask.h"

namespace Kelpin::Ogl {

class Frame;
class OglManager;
class ShaderStorage;

class IOglTask : public Proc::GpuTask {
public:
    explicit IOglTask(std::string name);

    uint32_t AddRef() const override { return counter_.AddRefImpl(); }
    uint32_t GetRefCount() const override { return counter_.GetRefCountImpl(); }
    uint32_t Release() const override;

    const std::string& GetName() const override { return name_; }

    /// The frame the task renders into; set when the task is attached to a data object.
    const boost::intrusive_ptr<Frame>& Target() const { return target_; }
    boost::intrusive_ptr<Frame>& Target() { return target_; }

    /// The body, on the OpenGL thread.
    virtual void Run(OglManager& manager, const ShaderStorage& storage) = 0;

protected:
    ~IOglTask() override;

private:
    RefCountImpl counter_;
    std::string name_;
    boost::intrusive_ptr<Frame> target_;
};

using OglTaskPtr = boost::intrusive_ptr<IOglTask>;

}  // namespace Kelpin::Ogl
