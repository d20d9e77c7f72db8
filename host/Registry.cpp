#include "Registry.h"

#include <stdexcept>

#include <fmt/format.h>

#include "FrameUploader.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Host {
namespace {

constexpr const char* kKindNames[] = {"one-input", "two-input", "var-input"};

}  // namespace

const char* KindName(InputKind kind) {
    return kKindNames[static_cast<int>(kind)];
}

void Registry::RegisterOneInputEffect(const std::string& classId, const std::string& implName,
                                      Proc::OneInputEffectFactory factory) {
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

const Registration* Registry::Find(const std::string& classId) const {
    for (const auto& registration : registrations_) {
        if (registration.classId == classId) {
            return &registration;
        }
    }
    return nullptr;
}

const Registration& EffectFactory::Require(const std::string& classId, InputKind kind) const {
    const Registration* registration = registry_.Find(classId);
    if (registration == nullptr) {
        throw std::invalid_argument(fmt::format("No effect \"{}\" is registered", classId));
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

boost::intrusive_ptr<Proc::IEffect> EffectFactory::Create(const std::string& classId) {
    const Registration* registration = registry_.Find(classId);
    if (registration == nullptr) {
        throw std::invalid_argument(fmt::format("No effect \"{}\" is registered", classId));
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
