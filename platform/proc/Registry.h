#pragma once
// The application's effect registry and factory, as a plug-in module sees them.

#include <string>

#include "foundation/RefCount.h"
#include "proc/Effect.h"

namespace Kelpin::Proc {

class IEffectFactory;

using OneInputEffectFactory =
    boost::intrusive_ptr<IOneInputEffectVideo> (*)(const boost::intrusive_ptr<IEffectFactory>&);
using TwoInputEffectFactory = boost::intrusive_ptr<ITwoInputEffectVideo> (*)(
    const boost::intrusive_ptr<IEffectFactory>&, const boost::intrusive_ptr<IRefCountable>&);
using VarInputEffectFactory =
    boost::intrusive_ptr<IVarInputEffectVideo> (*)(const boost::intrusive_ptr<IEffectFactory>&);

/// Receives a module's registrations. Called on the thread that loads the module.
class IEffectRegistry {
public:
    virtual void RegisterOneInputEffect(const std::string& classId, const std::string& implName,
                                        OneInputEffectFactory factory) = 0;
    virtual void RegisterTwoInputEffect(const std::string& classId, const std::string& implName,
                                        TwoInputEffectFactory factory) = 0;
    virtual void RegisterVarInputEffect(const std::string& classId, const std::string& implName,
                                        VarInputEffectFactory factory) = 0;

protected:
    ~IEffectRegistry() = default;
};

/// Makes the application's effects by settings class and implementation. Any thread may call it.
class IEffectFactory : public IRefCountable {
public:
    virtual boost::intrusive_ptr<IOneInputEffectVideo> CreateOneInputEffect(const std::string& classId,
                                                                            const std::string& implName,
                                                                            const void* context) = 0;
    virtual boost::intrusive_ptr<ITwoInputEffectVideo> CreateTwoInputEffect(const std::string& classId,
                                                                            const std::string& implName,
                                                                            const void* context) = 0;
};

/// The signature of a module's only export.
using RegistratorFunction = void (*)(IEffectRegistry* registry);

}  // namespace Kelpin::Proc
