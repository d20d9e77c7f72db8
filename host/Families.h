#pragma once
// The families that the gallery and the reference group registrations into, in the order they are
// shown, and the registrations that draw at random. Any thread.

#include <span>
#include <string>

namespace Kelpin::Host {

struct Family {
    const char* name;
    std::span<const char* const> ids;
};

/// The effect families, then the transition families.
std::span<const Family> Families();

/// The name of the family that holds `classId`, or "Other" for an id no family lists.
std::string FamilyOf(const std::string& classId);

/// Whether the registration's picture depends on more than its inputs, time and settings: random
/// draws made when it is made or for each frame, so that two runs give two pictures.
bool DrawsAtRandom(const std::string& classId);

}  // namespace Kelpin::Host
