#pragma once
// The bench's yardstick: one full-frame copy of an RGBA8 texture into another, linearly filtered,
// with nothing of the toolkit in between. Made, drawn and destroyed on the OpenGL thread.

#include <cstdint>
#include <vector>

#include "ogl/Gl.h"

namespace Kelpin::Bench {

/// One GL object name and the function that deletes it.
class GlName {
public:
    using Deleter = void (*)(GLuint);
    GlName(GLuint id, Deleter deleter) : id_(id), deleter_(deleter) {}
    ~GlName() { deleter_(id_); }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    GLuint Id() const { return id_; }

private:
    GLuint id_;
    Deleter deleter_;
};

class CopyPass {
public:
    /// A source of `width` x `height` holding `rgba`, a target of the same size and the program.
    CopyPass(int width, int height, const std::vector<uint8_t>& rgba);

    /// Copies the source into the target and returns when the GPU has finished.
    void DrawAndFinish() const;

private:
    int width_;
    int height_;
    GlName source_;
    GlName target_;
    GlName framebuffer_;
    GlName vertexShader_;
    GlName fragmentShader_;
    GlName program_;
    GlName vertices_;
    GlName vertexArray_;
};

}  // namespace Kelpin::Bench
