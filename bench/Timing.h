#pragma once
// The bench's timing of a registration: its frames alternated with frames of the bare copy, so
// that the ratio between them holds however busy the machine is. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "CopyPass.h"
#include "Inputs.h"
#include "Module.h"

namespace Kelpin::Bench {

struct Timing {
    /// The median time of one frame of the registration.
    double effectMs;
    /// The median, over the rounds, of that frame's time over the copy's just after it.
    double copies;
};

/// `rounds` of [one frame of the registration, one copy], after one of each to warm up. The
/// registration runs with `settings` (JSON text or the path of a JSON file) when given, else with its
/// example settings.
Timing TimeRegistration(Host::Module& module, const std::string& classId, const Inputs& inputs, const CopyPass& copy,
                        int rounds, const std::optional<std::string>& settings = std::nullopt);

/// Makes a copy of `inputs`' first picture on the OpenGL thread, hands it to `use`, and drops it
/// there again, also when `use` throws.
void WithCopy(const Inputs& inputs, const std::function<void(const CopyPass&)>& use);

}  // namespace Kelpin::Bench
