#pragma once
// Test support: the module loaded once per test program through the real registry and factory,
// small asymmetric pictures, rendering through the real wrappers, and pixel comparison that names
// the worst pixel.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FrameUploader.h"
#include "Module.h"
#include "ogl/DataVideoOGL.h"

namespace Kelpin::Test {

/// An 8-bit picture, four channels a pixel, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    std::array<uint8_t, 4> At(int x, int y) const;
    /// The same picture with every pixel mapped by `map`.
    Image Map(const std::function<std::array<double, 4>(const std::array<double, 4>&)>& map) const;
};

/// A picture of w x h with gradients in all four channels, different in every pixel, translucent
/// in places and asymmetric in both directions.
Image Pattern(int width, int height, int seed = 0);
/// The same picture with alpha 255 everywhere.
Image Opaque(Image image);

Host::Module& TheModule();
Host::EffectFactory& Factory();

/// The picture as a frame on the CPU (RGBA, or RGB when `dropAlpha`) at time stamp `timeStamp`.
boost::intrusive_ptr<Host::CpuFrame> ToFrame(const Image& image, bool dropAlpha = false,
                                             const Conf::ColorSpace& colorSpace = Conf::ColorSpace::BT709,
                                             int64_t timeStamp = 0, int64_t duration = 40000);
/// Uploaded to the GPU.
Ogl::DataVideoPtr Upload(const Image& image, bool dropAlpha = false,
                         const Conf::ColorSpace& colorSpace = Conf::ColorSpace::BT709);
/// The frame's picture, waiting for it; RGB frames read back with alpha 255.
Image Download(const boost::intrusive_ptr<Proc::IDataVideo>& frame);

/// A one-input effect of the loaded module with these settings (JSON text, may be empty).
boost::intrusive_ptr<Proc::IOneInputEffectVideo> MakeEffect(const std::string& classId,
                                                            const std::string& settingsJson = "");
/// One frame through a running effect, stamped at `timeStamp` with `duration` (microseconds).
Image RenderFrame(Proc::IOneInputEffectVideo& effect, const Image& input, int64_t timeStamp = 0,
                  int64_t duration = 40000, bool dropAlpha = false);
/// Renders a one-input effect once with these settings (JSON text, may be empty).
Image RenderOneInput(const std::string& classId, const std::string& settingsJson, const Image& input,
                     bool dropAlpha = false);
/// Renders a one-input effect once with a settings object, as C++ callers may assign it, on an input
/// tagged with `colorSpace`; `outputColorSpace`, when given, receives the output's tag.
Image RenderOneInput(const std::string& classId, const Proc::Settings& settings, const Image& input,
                     bool dropAlpha = false, const Conf::ColorSpace& colorSpace = Conf::ColorSpace::BT709,
                     Conf::ColorSpace* outputColorSpace = nullptr);
/// Renders a two-input effect or transition at `progress`.
Image RenderTwoInput(const std::string& classId, const std::string& settingsJson, const Image& first,
                     const Image& second, double progress);
/// The same with a settings object.
Image RenderTwoInput(const std::string& classId, const Proc::Settings& settings, const Image& first,
                     const Image& second, double progress);

/// The textures that the GL toolkit's pool has handed out and not had back, and the bytes it keeps
/// for reuse: a texture made shows as one more in use, or, once given back, as more bytes pooled.
std::pair<std::size_t, std::size_t> TexturesInUseAndBytesPooled();

/// Frees what the pool keeps, so that a count of bytes pooled starts from what a test itself gives
/// back and no texture of an earlier test is let go during it.
void EmptyTexturePool();

/// Compares all four channels; a failure names the worst pixel.
::testing::AssertionResult PixelsNear(const Image& actual, const Image& expected, int tolerance = 1);

/// Clamps and rounds a value in 0..1 to 8 bits.
uint8_t ToByte(double value);

/// The function that a failure's source location records, or "" when it records none.
std::string RecordedFunction(const std::exception& error);

}  // namespace Kelpin::Test
