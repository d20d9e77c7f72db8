#pragma once
// EnableState: a GL capability switched on (or off) for one scope.

#include "ogl/Gl.h"

namespace Kelpin::Ogl {

class EnableState {
public:
    explicit EnableState(GLenum capability, bool enable = true)
        : capability_(capability), wasEnabled_(glIsEnabled(capability) == GL_TRUE) {
        Set(enable);
    }
    ~EnableState() { Set(wasEnabled_); }
    EnableState(const EnableState&) = delete;
    EnableState& operator=(const EnableState&) = delete;

private:
    void Set(bool enable) const {
        if (enable) {
            glEnable(capability_);
        } else {
            glDisable(capability_);
        }
    }

    GLenum capability_;
    bool wasEnabled_;
};

}  // namespace Kelpin::Ogl
