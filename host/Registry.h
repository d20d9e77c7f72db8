#pragma once
// The application side of a module's registrations: what Registrator told us, in order, and the
// effect factory that builds effects from it. Registration happens once on the loading thread;
// afterwards any thread may read the registry and call the factory.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proc/Registry.h"

namespace Kelpin::Host {

enum class InputKind { OneInput, TwoInput, VarInput };

/// "one-input", "two-input" or "var-input".
const char* KindName(InputKind kind);

struct Registration {
    std::string classId;
    std::string implName;
    std::variant<Proc::OneInputEffectFactory, Proc::TwoInputEffectFactory, Proc::VarInputEffectFactory> factory;

    InputKind Kind() const { return static_cast<InputKind>(factory.index()); }
};

/// The name among `names` nearest to `typed`, ignoring case, when it is near enough to be a slip
/// of the keys or a name typed short of its last word; none otherwise.
std::optional<std::string> NearestName(const std::string& typed, const std::vector<std::string>& names);

class Registry final : public Proc::IEffectRegistry {
public:
    void RegisterOneInputEffect(const std::string& classId, const std::string& implName,
                                Proc::OneInputEffectFactory factory) override;
    void RegisterTwoInputEffect(const std::string& classId, const std::string& implName,
                                Proc::TwoInputEffectFactory factory) override;
    void RegisterVarInputEffect(const std::string& classId, const std::string& implName,
                                Proc::VarInputEffectFactory factory) override;

    const std::vector<Registration>& Registrations() const { return registrations_; }
    /// The registration of a class, or null.
    const Registration* Find(const std::string& classId) const;

private:
    std::vector<Registration> registrations_;
};

/// Builds registered effects, and the application's own frame uploader.
class EffectFactory final : public RefCounted<Proc::IEffectFactory> {
public:
    explicit EffectFactory(const Registry& registry) : registry_(registry) {}

    boost::intrusive_ptr<Proc::IOneInputEffectVideo> CreateOneInputEffect(const std::string& classId,
                                                                          const std::string& implName,
                                                                          const void* context) override;
    boost::intrusive_ptr<Proc::ITwoInputEffectVideo> CreateTwoInputEffect(const std::string& classId,
                                                                          const std::string& implName,
                                                                          const void* context) override;
    boost::intrusive_ptr<Proc::IVarInputEffectVideo> CreateVarInputEffect(const std::string& classId);

    /// Any registered effect as its base interface; throws std::invalid_argument for an unknown id.
    boost::intrusive_ptr<Proc::IEffect> Create(const std::string& classId);

private:
    const Registration& Require(const std::string& classId, InputKind kind) const;

    const Registry& registry_;
};

}  // namespace Kelpin::Host
