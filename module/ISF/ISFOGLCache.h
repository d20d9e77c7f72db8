#pragma once
// The GPU state of a shader-format effect: one render target for each pass of its description,
// sized by the pass's WIDTH and HEIGHT expressions, which are evaluated on the GPU. Made on an
// application thread, used and destroyed on the OpenGL thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ISF/ISFParser.h"
#include "framework/OglCache.h"
#include "ogl/Frame.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Ogl::ISF {

/// The 64-bit FNV-1a hash of the text, continued from `hash`.
uint64_t HashText(const std::string& text, uint64_t hash = 14695981039346656037ULL);

/// The bytes a frame of that format and size holds, at most.
uint64_t TargetBytes(PixFmt format, const Conf::FrameInfo& info);

class ISFOGLCacheItem {
public:
    /// Evaluates the pass's size on the output `info` and allocates the target. Throws, before
    /// allocating, when the size is beyond what the GL holds or the target would take more than
    /// `bytesLeft` of the `maxBytes` that all targets may hold. OpenGL thread.
    ISFOGLCacheItem(std::string name, PassElement pass, const Conf::ColorSpace& colorSpace, PixFmt format,
                    const Conf::FrameInfo& info, const ShaderStorage& storage, uint64_t bytesLeft, uint64_t maxBytes);

    std::string GetTargetName() const { return targetName_; }
    PassElement GetPassElement() const { return pass_; }
    const Conf::FrameInfo& GetFrameInfo() const { return frameInfo_; }
    FramePtr GetTargetFrame() const { return targetFrame_; }
    Texture* GetTargetTexture() const { return targetFrame_ ? &targetFrame_->GetFirstTexture() : nullptr; }
    uint64_t Bytes() const { return bytes_; }

private:
    void CalculateFrameInfo(const ShaderStorage& storage);

    FramePtr evaluationFrame_;
    std::string targetName_;
    PassElement pass_;
    Conf::FrameInfo frameInfo_;
    FramePtr targetFrame_;
    uint64_t bytes_ = 0;
};

class ISFOGLCache final : public OglCache {
public:
    /// What the targets of one shader may hold together: 16 frames of the output, and never less
    /// than 1 GiB, which no description sized by its output reaches.
    static uint64_t MaxTargetBytes(PixFmt format, const Conf::FrameInfo& output);

    void AddItem(const std::string& name, const PassElement& pass, const Conf::ColorSpace& colorSpace, PixFmt format,
                 const Conf::FrameInfo& info, const ShaderStorage& storage);
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    const ISFOGLCacheItem* GetItem(int index) const {
        return index >= 0 && index < GetItemCount() ? &items_[static_cast<std::size_t>(index)] : nullptr;
    }

    /// Whether the targets were made for this configuration and this output.
    bool MadeFor(uint64_t configuration, PixFmt format, const Conf::FrameInfo& info) const {
        return made_ && configuration_ == configuration && format_ == format && info_ == info;
    }
    /// Drops the targets and records what the next ones are made for.
    void Reset(uint64_t configuration, PixFmt format, const Conf::FrameInfo& info);

private:
    std::vector<ISFOGLCacheItem> items_;
    uint64_t bytes_ = 0;
    bool made_ = false;
    uint64_t configuration_ = 0;
    PixFmt format_ = PixFmt::RGBA;
    Conf::FrameInfo info_;
};

}  // namespace Kelpin::Ogl::ISF
