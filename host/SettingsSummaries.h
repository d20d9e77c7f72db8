#pragma once
// The line that introduces each settings class, taken from the comment above it when the host is
// built. Any thread.

#include <string>

namespace Kelpin::Host {

/// The class's line, or empty for a class without one.
std::string SettingsSummary(const std::string& classId);

}  // namespace Kelpin::Host
