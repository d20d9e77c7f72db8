/*
 * Keeps a list of the effects that a module registers and builds them on request by class id. The
 * Register calls append to the list; the factory later looks a class up in it, checks that its
 * stored function is of the wanted kind and calls that function with itself as an argument. An id
 * that is not in the list ends in an exception, whose message suggests a similar registered name
 * when the edit distance finds one near enough.
 */
#include "Registry.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <fmt/format.h>

#include "FrameUploader.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Host {
namespace {

// Indexed by InputKind, which is itself the index of the variant in Registration: a new kind needs
// its place in all three, in the same order.
constexpr const char* kKindNames[] = {"one-input", "two-input", "var-input"};

/// Edits (insertions, deletions, substitutions) from `a` to `b`, ignoring case; or, when fewer, one
/// more than the edits to a beginning of `b` that holds two thirds of it, since a name is often
/// typed short of a last word ("EffectVignette" for EffectVignetteFilter).
std::size_t Distance(const std::string& a, const std::string& b) {
    // std::tolower is undefined for negative values, which a signed char holds for bytes above
    // 127; hence the cast.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // Two rows of the edit table are enough, as each depends only on the one before. previous[j]
    // holds the edits from the letters of `a` taken so far to the first j letters of `b`.
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row becomes `previous`, so the last row is read from there after the loop.
        // With an empty `a` that is still the starting row.
        std::swap(previous, current);
    }
    std::size_t distance = previous[b.size()];
    // Starts at two thirds of the length, rounded up. For EffectVignetteFilter, 20 letters, that
    // is 14: "EffectVignette" matches those with no edit and gets distance 1 instead of the 6 of
    // the whole name.
    for (std::size_t j = (2 * b.size() + 2) / 3; j < b.size(); ++j) {
        distance = std::min(distance, previous[j] + 1);
    }
    return distance;
}

std::string UnknownId(const Registry& registry, const std::string& classId) {
    std::string message = fmt::format("No effect \"{}\" is registered", classId);
    std::vector<std::string> ids;
    for (const auto& registration : registry.Registrations()) {
        ids.push_back(registration.classId);
    }
    if (const auto nearest = NearestName(classId, ids)) {
        message += fmt::format("; did you mean {}?", *nearest);
    }
    return message;
}

}  // namespace

std::optional<std::string> NearestName(const std::string& typed, const std::vector<std::string>& names) {
    // Longer than any name: no near one to name, and no time spent on finding it.
    constexpr std::size_t kLongestName = 64;
    if (typed.size() > kLongestName) {
        return std::nullopt;
    }
    const std::string* nearest = nullptr;
    std::size_t best = 0;
    for (const auto& name : names) {
        const std::size_t distance = Distance(typed, name);
        // Strictly less, so the earliest of equally near names wins.
        if (nearest == nullptr || distance < best) {
            nearest = &name;
            best = distance;
        }
    }
    // A third of the letters wrong or more is another word, not a slip.
    if (nearest != nullptr && best <= std::max<std::size_t>(2, typed.size() / 3)) {
        // Five typed letters allow two edits, since 5 / 3 gives 1 and the floor is 2; fourteen
        // allow four.
        return *nearest;
    }
    return std::nullopt;
}

const char* KindName(InputKind kind) {
    return kKindNames[static_cast<int>(kind)];
}

void Registry::RegisterOneInputEffect(const std::string& classId, const std::string& implName,
                                      Proc::OneInputEffectFactory factory) {
    // The type of `factory` picks the variant's alternative and so the kind. A class id registered
    // twice is kept twice, and Find then returns the earlier one.
    registrations_.push_back({classId, implName, factory});
}

void Registry::RegisterTwoInputEffect(const std::string& classId, const std::string& implName,
                                      Proc::TwoInputEffectFactory factory) {
    registrations_.push_back({classId, implName, factory});
}

void Registry::RegisterVarInputEffect(const std::string& classId, const std::string& implName,
                                      Proc::VarInputEffectFactory factory) {
    registrations_.push_back({classId, implName, factory});
}

// Matches the id exactly, case included, unlike NearestName. The pointer leads into the vector, so
// a later registration may leave it dangling.
const Registration* Registry::Find(const std::string& classId) const {
    for (const auto& registration : registrations_) {
        if (registration.classId == classId) {
            return &registration;
        }
    }
    return nullptr;
}

// Checks the kind before its callers use std::get, which would otherwise throw
// std::bad_variant_access with no word of the class or the kinds.
const Registration& EffectFactory::Require(const std::string& classId, InputKind kind) const {
    const Registration* registration = registry_.Find(classId);
    if (registration == nullptr) {
        throw std::invalid_argument(UnknownId(registry_, classId));
    }
    if (registration->Kind() != kind) {
        throw std::invalid_argument(fmt::format("\"{}\" is a {} effect, not a {} one", classId,
                                                KindName(registration->Kind()), KindName(kind)));
    }
    return *registration;
}

boost::intrusive_ptr<Proc::IOneInputEffectVideo> EffectFactory::CreateOneInputEffect(const std::string& classId,
                                                                                     const std::string& /*implName*/,
                                                                                     const void* /*context*/) {
    // Tested before the registry, so the uploader needs no registration and wins over one with the
    // same id. Create asks the registry first and does not get here for an id missing from it.
    if (classId == Proc::SettingsFrameUploader::CLASS_ID) {
        return MakeFrameUploader();
    }
    return std::get<Proc::OneInputEffectFactory>(Require(classId, InputKind::OneInput).factory)(this);
}

boost::intrusive_ptr<Proc::ITwoInputEffectVideo> EffectFactory::CreateTwoInputEffect(const std::string& classId,
                                                                                     const std::string& /*implName*/,
                                                                                     const void* /*context*/) {
    return std::get<Proc::TwoInputEffectFactory>(Require(classId, InputKind::TwoInput).factory)(this, nullptr);
}

boost::intrusive_ptr<Proc::IVarInputEffectVideo> EffectFactory::CreateVarInputEffect(const std::string& classId) {
    return std::get<Proc::VarInputEffectFactory>(Require(classId, InputKind::VarInput).factory)(this);
}

// Picks the call by the registered kind, so the kind check in Require, which looks the class up
// again, holds for the same entry.
boost::intrusive_ptr<Proc::IEffect> EffectFactory::Create(const std::string& classId) {
    const Registration* registration = registry_.Find(classId);
    if (registration == nullptr) {
        throw std::invalid_argument(UnknownId(registry_, classId));
    }
    switch (registration->Kind()) {
        case InputKind::OneInput:
            return CreateOneInputEffect(classId, registration->implName, nullptr);
        case InputKind::TwoInput:
            return CreateTwoInputEffect(classId, registration->implName, nullptr);
        case InputKind::VarInput:
            return CreateVarInputEffect(classId);
    }
    return nullptr;
}

}  // namespace Kelpin::Host
