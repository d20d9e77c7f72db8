#pragma once
// The image resizer, an application-level effect around a one-input wrapper. Its operations may
// be called from several application threads; its drawing runs on the OpenGL thread.

#include "proc/Registry.h"
#include "settings/geometry/ResizerSettings.h"

namespace Kelpin::Proc {

/// A new resizer with default settings and one reference for the caller.
boost::intrusive_ptr<IResize> MakeImageResizer(const boost::intrusive_ptr<IEffectFactory>& factory);

}  // namespace Kelpin::Proc
