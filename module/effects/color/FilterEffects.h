#pragma once
// The numbered colour filters: 36 looks (tone curves and a colour matrix), 100 channel-factor
// filters and 10 grey filters, each one generated program, blended back over the input by an
// intensity.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/EffectAlgorithm.h"
#include "settings/color/ColorFilterSettings.h"

namespace Kelpin::Ogl {

class EffectColorFilter final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorFilter> {
public:
    /// The program of the current filter; used on the OpenGL thread only.
    struct CacheImpl : OglCache {
        int32_t id = -1;
        std::unique_ptr<ShaderSources> sources;

        /// Makes the sources those of the settings' filter; keeps them while the filter stays.
        void Init(const Proc::SettingsEffectColorFilter& settings);
    };

    KELPIN_ALGORITHM_NAME("EffectColorFilter")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// The filter a settings object shows: 0 to 35 a look, 36 to 135 the factors, 136 to 145 a grey;
/// every invalid choice gives 0.
int32_t ColorFilterId(const Proc::SettingsEffectColorFilter& settings);

/// The fragment text of filter `id`.
std::string ColorFilterFragment(int32_t id);

}  // namespace Kelpin::Ogl
