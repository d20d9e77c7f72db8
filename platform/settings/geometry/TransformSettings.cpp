#include "settings/geometry/TransformSettings.h"

namespace Kelpin::Proc {
namespace {

// The transform effect is given settings of these classes but makes none of them itself, so no
// code would record them, and settings nested in others could not name them.
const bool kNarrowTransformsRecorded = [] {
    static_cast<void>(SettingsEffectTranspose{});
    static_cast<void>(SettingsEffectFlip{});
    static_cast<void>(SettingsEffectDisplayMatrix{});
    return true;
}();

}  // namespace
}  // namespace Kelpin::Proc
