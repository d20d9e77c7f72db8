#pragma once
// A unit of GPU work that the application schedules.

#include <string>

#include "foundation/RefCount.h"

namespace Kelpin::Proc {

class GpuTask : public IRefCountable {
public:
    virtual const std::string& GetName() const = 0;
};

}  // namespace Kelpin::Proc
