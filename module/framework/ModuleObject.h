#pragma once
// The mark of an object that the module hands to the application: while one is alive the module
// stays in memory, even where the application unloads it too early. Any thread.

#include "foundation/ModuleUse.h"

namespace Kelpin::Proc {

class ModuleObject {
public:
    ModuleObject();

private:
    ModuleUse use_;
};

}  // namespace Kelpin::Proc
