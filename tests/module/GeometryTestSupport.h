#pragma once
// Support for the geometry tests: rendering at a chosen progress and time, the announced output
// size, and expected pictures built by sampling the input on the CPU as the GL's linear filter
// does (texel centres at half-integers, edges clamped).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "PictureReference.h"
#include "TestHost.h"
#include "conf/FormatCodecVideo.h"
#include "foundation/Exception.h"
#include "foundation/Property.h"

namespace Kelpin::Test {

struct RenderOptions {
    double progress = 0.5;
    int64_t timeUs = 0;
    bool dropAlpha = false;
};

/// One frame through `effect`, at `options.progress` of a clip from 0 to 10 s, stamped `timeUs`.
inline Image RunFrame(Proc::IOneInputEffectVideo& effect, const Image& input, const RenderOptions& options = {}) {
    constexpr int64_t kLength = 10000000;
    // The progress comes from the time stamp, the frame time from the same stamp; a test of one
    // moves the stamp and a mapping that puts the wanted progress there.
    const int64_t stamp = options.timeUs;
    const auto start = static_cast<int64_t>(std::llround(static_cast<double>(stamp) - options.progress * kLength));
    effect.SetProgress({start, kLength});
    return RenderFrame(effect, input, stamp, 0, options.dropAlpha);
}

inline Image Render(const std::string& classId, const std::string& json, const Image& input,
                    const RenderOptions& options = {}) {
    return RunFrame(*MakeEffect(classId, json), input, options);
}

/// The output size that the effect announces for an RGBA input of the picture's size.
inline std::pair<int, int> AnnouncedSize(const std::string& classId, const std::string& json, const Image& input) {
    auto effect = MakeEffect(classId, json);
    auto format = Conf::MakeFormatCodecVideo(PixFmt::RGBA, Conf::ColorSpace::BT709, {input.width, input.height, 1, 1});
    effect->AdjustOutputFormat(format);
    const Image output = RunFrame(*effect, input);
    EXPECT_EQ(format->GetFrameInfo().width, output.width) << classId;
    EXPECT_EQ(format->GetFrameInfo().height, output.height) << classId;
    return {format->GetFrameInfo().width, format->GetFrameInfo().height};
}

inline Image SubImage(const Image& image, int x0, int y0, int width, int height) {
    Image result{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto pixel = image.At(x0 + x, y0 + y);
            std::copy(pixel.begin(), pixel.end(),
                      result.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
        }
    }
    return result;
}

/// Output pixel (x, y) is input pixel `source(x, y)`.
inline Image Remap(const Image& input, int width, int height,
                   const std::function<std::pair<int, int>(int, int)>& source) {
    Image result{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto [sx, sy] = source(x, y);
            const auto pixel = input.At(sx, sy);
            std::copy(pixel.begin(), pixel.end(),
                      result.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
        }
    }
    return result;
}

/// The message of what `run` throws, or "" when it throws nothing.
inline std::string FailureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& error) {
        return DescribeException(error);
    }
    return "";
}

struct Uv {
    double u;
    double v;
};

/// A width x height picture whose pixel centred at (x, y), in pixels, shows the input at
/// `where(x, y)`, or transparent black where that gives nothing.
inline Image MapPixels(const Image& input, int width, int height,
                       const std::function<std::optional<Uv>(double, double)>& where) {
    Image result{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto at = where(x + 0.5, y + 0.5);
            if (!at) {
                continue;
            }
            const auto color = Sample(input, at->u, at->v);
            for (std::size_t i = 0; i < 4; ++i) {
                result.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + i] = ToByte(color[i]);
            }
        }
    }
    return result;
}

}  // namespace Kelpin::Test
