#include "framework/ModuleObject.h"

namespace Kelpin::Proc {
namespace {

/// Lies in the module, which is all that its address has to tell.
const char anchor = 0;

}  // namespace

ModuleObject::ModuleObject() : use_(&anchor) {}

}  // namespace Kelpin::Proc
