/*
 * Carries 8-bit RGBA pictures through effects on the GPU and back, and compares the results. A
 * picture becomes a CPU frame in ToFrame and a GPU frame in Upload; the effect's Process puts its
 * result in the pointer it was given, and Download reads that back. Transitions take CPU frames
 * directly, but their result must still be a GPU frame. Effects come from the factory of one
 * module shared by the whole process, while the render helpers that take a class id create a fresh
 * effect per call.
 */
#include "TestHost.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "foundation/Property.h"
#include "ogl/OglManager.h"

namespace Kelpin::Test {

// Rows are packed without padding, four bytes to a pixel: in a picture 9 wide, (2, 1) starts at
// byte 44. The coordinates must lie inside the picture, as an x equal to the width already lands
// in the next row.
std::array<uint8_t, 4> Image::At(int x, int y) const {
    const auto offset = static_cast<std::size_t>(y * width + x) * 4;
    return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
}

// Reads from this picture and writes to a copy, so the map sees unchanged input. Results outside
// 0..1 are clamped by ToByte, and an identity map gives back the same bytes.
Image Image::Map(const std::function<std::array<double, 4>(const std::array<double, 4>&)>& map) const {
    Image result = *this;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::array<double, 4> in{rgba[i] / 255.0, rgba[i + 1] / 255.0, rgba[i + 2] / 255.0, rgba[i + 3] / 255.0};
        const auto out = map(in);
        for (std::size_t c = 0; c < 4; ++c) {
            result.rgba[i + c] = ToByte(out[c]);
        }
    }
    return result;
}

// Works on its own copy, stepping from alpha byte to alpha byte, so the caller's picture stays as
// it was.
Image Opaque(Image image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    return image;
}

boost::intrusive_ptr<Proc::IOneInputEffectVideo> MakeEffect(const std::string& classId,
                                                            const std::string& settingsJson) {
    auto effect = Factory().CreateOneInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    // Empty text means SetSettings is not called at all, which leaves the effect with the settings
    // it was created with.
    if (!settingsJson.empty()) {
        effect->SetSettings(Core::Property::FromJsonText(settingsJson));
    }
    return effect;
}

std::string RecordedFunction(const std::exception& error) {
    // A cross cast: it succeeds only if the thrown object also derives from boost::exception.
    // Without that, or without a recorded function, the answer is an empty string.
    const auto* located = dynamic_cast<const boost::exception*>(&error);
    const auto* function = located == nullptr ? nullptr : boost::get_error_info<boost::throw_function>(*located);
    return function == nullptr ? "" : *function;
}

uint8_t ToByte(double value) {
    // Clamping before the cast makes values out of range saturate instead of wrapping round.
    // Halves round up, so 0.5 becomes 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The same arguments give the same bytes, and the seed shifts every channel. With seed 0, pixel
// (4, 2) of a 9x5 picture is 125, 127, 231, 190.
Image Pattern(int width, int height, int seed) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto offset = static_cast<std::size_t>(y * width + x) * 4;
            // The lower bound of 1 keeps a picture one pixel wide from dividing by zero; the green
            // line does the same for height.
            image.rgba[offset] = static_cast<uint8_t>((x * 251 / std::max(width - 1, 1) + seed * 37) % 256);
            image.rgba[offset + 1] = static_cast<uint8_t>((y * 197 / std::max(height - 1, 1) + 29 + seed * 53) % 256);
            image.rgba[offset + 2] = static_cast<uint8_t>((x * 61 + y * 113 + 17 + seed * 71) % 256);
            // Alpha runs from 90 to 255 and never reaches 0, so the colour of a pixel is not lost
            // when it is divided by its alpha. The first pixel is fully opaque whatever the seed.
            image.rgba[offset + 3] =
                static_cast<uint8_t>(x == 0 && y == 0 ? 255 : 90 + (x * 37 + y * 59 + seed * 13) % 166);
        }
    }
    return image;
}

Host::Module& TheModule() {
    // Loaded on the first call and kept until the process ends. If loading throws, the next call
    // tries again.
    static Host::Module module(Host::Module::DefaultPath());
    return module;
}

Host::EffectFactory& Factory() {
    return TheModule().Factory();
}

boost::intrusive_ptr<Host::CpuFrame> ToFrame(const Image& image, bool dropAlpha, const Conf::ColorSpace& colorSpace,
                                             int64_t timeStamp, int64_t duration) {
    std::vector<uint8_t> pixels;
    if (dropAlpha) {
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            // Copies bytes i to i + 2 and skips the alpha, giving three bytes per pixel to match
            // the RGB format chosen below.
            pixels.insert(pixels.end(), image.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                          image.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    } else {
        pixels = image.rgba;
    }
    boost::intrusive_ptr<Host::CpuFrame> frame(new Host::CpuFrame(
        colorSpace, dropAlpha ? PixFmt::RGB : PixFmt::RGBA, {image.width, image.height, 1, 1}, std::move(pixels)));
    frame->SetTimeStamp(timeStamp);
    frame->SetDuration(duration);
    return frame;
}

Ogl::DataVideoPtr Upload(const Image& image, bool dropAlpha, const Conf::ColorSpace& colorSpace) {
    const auto frame = ToFrame(image, dropAlpha, colorSpace);
    // Format and size are taken from the frame, so they fit the bytes whether or not alpha was
    // dropped. The time stamp and duration are not passed on; RenderFrame sets them on the
    // uploaded frame itself.
    return Ogl::DataVideoOGL::Upload(colorSpace, frame->GetPixelFormat(), frame->GetFrameInfo(), frame->Pixels());
}

Image Download(const boost::intrusive_ptr<Proc::IDataVideo>& frame) {
    auto* gpu = dynamic_cast<Ogl::DataVideoOGL*>(frame.get());
    // A null pointer ends here too, as does a result that is still a CPU frame.
    if (gpu == nullptr) {
        throw std::logic_error("not a GPU frame");
    }
    const auto info = gpu->GetFrameInfo();
    return {info.width, info.height, gpu->DownloadRGBA8()};
}

// Takes a live effect, so a test can send several frames through one instance and see what it
// keeps between them.
Image RenderFrame(Proc::IOneInputEffectVideo& effect, const Image& input, int64_t timeStamp, int64_t duration,
                  bool dropAlpha) {
    Ogl::DataVideoPtr uploaded = Upload(input, dropAlpha);
    uploaded->SetTimeStamp(timeStamp);
    uploaded->SetDuration(duration);
    // Process may replace the frame behind this pointer, so the result is read from it and not
    // from the uploaded frame.
    boost::intrusive_ptr<Proc::IDataVideo> data = uploaded;
    effect.Process(data);
    return Download(data);
}

Image RenderOneInput(const std::string& classId, const std::string& settingsJson, const Image& input, bool dropAlpha) {
    auto effect = Factory().CreateOneInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    if (!settingsJson.empty()) {
        effect->SetSettings(Core::Property::FromJsonText(settingsJson));
    }
    boost::intrusive_ptr<Proc::IDataVideo> data = Upload(input, dropAlpha);
    effect->Process(data);
    return Download(data);
}

Image RenderOneInput(const std::string& classId, const Proc::Settings& settings, const Image& input, bool dropAlpha,
                     const Conf::ColorSpace& colorSpace, Conf::ColorSpace* outputColorSpace) {
    auto effect = Factory().CreateOneInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    effect->SetSettings(settings);
    boost::intrusive_ptr<Proc::IDataVideo> data = Upload(input, dropAlpha, colorSpace);
    effect->Process(data);
    // Asked after Process, so it is the result's colour space and not the input's. Callers that
    // don't need it pass null.
    if (outputColorSpace != nullptr) {
        *outputColorSpace = data->GetColorSpace();
    }
    return Download(data);
}

namespace {

Image RenderTwoInput(Proc::ITwoInputEffectVideo& effect, const Image& first, const Image& second, double progress) {
    constexpr int64_t kLength = 1000000;
    effect.SetProgress({0, kLength});
    // Progress is expressed as time within the length set above: 0.5 becomes time stamp 500000,
    // and 1 is the very end. Both pictures carry the same stamp.
    const auto timeStamp = static_cast<int64_t>(std::llround(progress * kLength));
    boost::intrusive_ptr<Proc::IDataVideo> a = ToFrame(first, false, Conf::ColorSpace::BT709, timeStamp, 0);
    effect.Process(a, ToFrame(second, false, Conf::ColorSpace::BT709, timeStamp, 0));
    return Download(a);
}

}  // namespace

Image RenderTwoInput(const std::string& classId, const std::string& settingsJson, const Image& first,
                     const Image& second, double progress) {
    auto effect = Factory().CreateTwoInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    if (!settingsJson.empty()) {
        effect->SetSettings(Core::Property::FromJsonText(settingsJson));
    }
    return RenderTwoInput(*effect, first, second, progress);
}

Image RenderTwoInput(const std::string& classId, const Proc::Settings& settings, const Image& first,
                     const Image& second, double progress) {
    auto effect = Factory().CreateTwoInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    effect->SetSettings(settings);
    return RenderTwoInput(*effect, first, second, progress);
}

std::pair<std::size_t, std::size_t> TexturesInUseAndBytesPooled() {
    auto& manager = Ogl::OglManager::GetInstance();
    std::pair<std::size_t, std::size_t> livePooled;
    // The pool is reached from inside Invoke. The result is filled through a reference, so this
    // relies on Invoke having run the lambda by the time it returns.
    manager.Invoke([&](const Ogl::ShaderStorage&) {
        livePooled = {manager.Pool().LiveCount(), manager.Pool().PooledBytes()};
    });
    return livePooled;
}

void EmptyTexturePool() {
    auto& manager = Ogl::OglManager::GetInstance();
    manager.Invoke([&](const Ogl::ShaderStorage&) { manager.Pool().Clear(); });
}

::testing::AssertionResult PixelsNear(const Image& actual, const Image& expected, int tolerance) {
    // Must come first: the loop below indexes both pictures by the length of the actual one.
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure() << fmt::format("size {}x{}, expected {}x{}", actual.width, actual.height,
                                                            expected.width, expected.height);
    }
    // Starting below zero lets the first byte count even when it matches. Only a larger difference
    // replaces the worst, so the earliest of equals is reported.
    int worst = -1;
    std::size_t worstIndex = 0;
    for (std::size_t i = 0; i < actual.rgba.size(); ++i) {
        const int difference = std::abs(actual.rgba[i] - expected.rgba[i]);
        if (difference > worst) {
            worst = difference;
            worstIndex = i;
        }
    }
    if (worst <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    // Turns the byte index back into a pixel: at width 9, byte 46 is in pixel 11, which is (2, 1).
    // The message shows all four channels without naming the one that was off.
    const std::size_t pixel = worstIndex / 4;
    const int x = static_cast<int>(pixel) % actual.width;
    const int y = static_cast<int>(pixel) / actual.width;
    const auto got = actual.At(x, y);
    const auto want = expected.At(x, y);
    return ::testing::AssertionFailure() << fmt::format(
               "worst pixel ({}, {}) is {} where {} was expected (difference {} > {})", x, y, fmt::join(got, ","),
               fmt::join(want, ","), worst, tolerance);
}

}  // namespace Kelpin::Test
