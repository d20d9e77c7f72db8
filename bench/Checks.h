#pragma once
// The bench's checks of what costs more than time: the calling thread's share of a frame, shader
// builds, frame allocations, growth with the pixels, resident memory, and the host's overlap of
// reading, rendering and writing. Each prints one line: "met" or "MISSED", its name, its figures.
// Main thread.

#include <string>
#include <vector>

namespace Kelpin::Bench {

/// Runs every check over the registrations named (all when none is); 0 when all are met.
int RunChecks(const std::vector<std::string>& ids, const std::string& hostProgram);

}  // namespace Kelpin::Bench
