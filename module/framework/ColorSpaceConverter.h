#pragma once
// The colour-space converter: an application-level effect that brings frames into the colour space
// of its settings. Called from one application thread at a time.

#include "proc/Registry.h"

namespace Kelpin::Proc {

boost::intrusive_ptr<IOneInputEffectVideo> MakeColorSpaceConverter(const boost::intrusive_ptr<IEffectFactory>& factory);

}  // namespace Kelpin::Proc
