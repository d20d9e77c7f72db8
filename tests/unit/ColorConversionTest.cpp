// Colour conversion: the toolkit's converter, the colour-space converter effect, and effects that
// work in a colour space of their own through ProcessInColorSpace. References are computed here
// from the published transfer formulas and from primaries matrices derived from the chromaticities.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <glm/gtc/packing.hpp>

#include "TestHost.h"
#include "framework/ColorSpaceConverter.h"
#include "framework/EffectWrapper.h"
#include "framework/Pass.h"
#include "ogl/ColorConversion.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Test {
namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 4;

/// BT.709 opto-electronic transfer and its inverse.
double Bt709Encode(double linear) {
    return linear < 0.018 ? 4.5 * linear : 1.099 * std::pow(linear, 0.45) - 0.099;
}
double Bt709Decode(double value) {
    return value < 4.5 * 0.018 ? value / 4.5 : std::pow((value + 0.099) / 1.099, 1 / 0.45);
}
/// BT.2020's form of the same curve, with its more precise constants.
double Bt2020Encode(double linear) {
    constexpr double kAlpha = 1.09929682680944;
    constexpr double kBeta = 0.018053968510807;
    return linear < kBeta ? 4.5 * linear : kAlpha * std::pow(linear, 0.45) - (kAlpha - 1);
}

struct Chromaticity {
    double x;
    double y;
};

glm::dvec3 WhiteScaled(const Chromaticity& c) {
    return {c.x / c.y, 1.0, (1 - c.x - c.y) / c.y};
}

/// Linear RGB to XYZ: the primaries' XYZ as columns, scaled so that RGB 1, 1, 1 is the white point.
glm::dmat3 RgbToXyz(const Chromaticity& red, const Chromaticity& green, const Chromaticity& blue) {
    constexpr Chromaticity kD65{0.3127, 0.3290};
    const glm::dmat3 primaries(WhiteScaled(red), WhiteScaled(green), WhiteScaled(blue));
    const glm::dvec3 scale = glm::inverse(primaries) * WhiteScaled(kD65);
    return {primaries[0] * scale.x, primaries[1] * scale.y, primaries[2] * scale.z};
}

glm::dmat3 Bt709ToBt2020() {
    const glm::dmat3 bt709 = RgbToXyz({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06});
    const glm::dmat3 bt2020 = RgbToXyz({0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046});
    return glm::inverse(bt2020) * bt709;
}

TEST(ColorConversionReference, DerivedMatrixMatchesTheTabulatedOne) {
    // The first row as BT.2087 tabulates it, to four places: guards the derivation above.
    const glm::dmat3 matrix = Bt709ToBt2020();
    EXPECT_NEAR(matrix[0][0], 0.6274, 1e-4);
    EXPECT_NEAR(matrix[1][0], 0.3293, 1e-4);
    EXPECT_NEAR(matrix[2][0], 0.0433, 1e-4);
}

boost::intrusive_ptr<Proc::IOneInputEffectVideo> Converter(const Conf::ColorSpace& destination) {
    auto converter = Proc::MakeColorSpaceConverter(nullptr);
    converter->SetSettings(Proc::SettingsColorSpaceConverter(destination));
    return converter;
}

using VideoPtr = boost::intrusive_ptr<Proc::IDataVideo>;

Image Convert(const Image& input, const Conf::ColorSpace& destination) {
    VideoPtr data = Upload(input);
    Converter(destination)->Process(data);
    EXPECT_EQ(data->GetColorSpace(), destination);
    EXPECT_EQ(data->GetPixelFormat(), PixFmt::RGBA);
    return Download(data);
}

TEST(ColorSpaceConverter, Bt709ToLinearFollowsTheTransferFormula) {
    const Image input = Pattern(kWidth, kHeight);
    const Image expected = input.Map([](const std::array<double, 4>& p) {
        return std::array<double, 4>{Bt709Decode(p[0]), Bt709Decode(p[1]), Bt709Decode(p[2]), p[3]};
    });
    EXPECT_TRUE(PixelsNear(Convert(input, Conf::ColorSpace::BT709Linear), expected));
}

TEST(ColorSpaceConverter, Bt709ToBt2020FollowsTheTransferAndThePrimaries) {
    const glm::dmat3 matrix = Bt709ToBt2020();
    const Image input = Pattern(kWidth, kHeight);
    const Image expected = input.Map([&](const std::array<double, 4>& p) {
        const glm::dvec3 linear = matrix * glm::dvec3(Bt709Decode(p[0]), Bt709Decode(p[1]), Bt709Decode(p[2]));
        return std::array<double, 4>{Bt2020Encode(linear.r), Bt2020Encode(linear.g), Bt2020Encode(linear.b), p[3]};
    });
    EXPECT_TRUE(PixelsNear(Convert(input, Conf::ColorSpace::BT2020), expected));
}

/// The picture as half floats, so that a round trip is not limited by 8-bit steps in between.
Ogl::DataVideoPtr UploadHalf(const Image& image, const Conf::ColorSpace& space = Conf::ColorSpace::BT709) {
    std::vector<uint8_t> bytes(image.rgba.size() * sizeof(uint16_t));
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        const uint16_t half = glm::packHalf1x16(static_cast<float>(image.rgba[i] / 255.0));
        std::memcpy(bytes.data() + i * sizeof(uint16_t), &half, sizeof(half));
    }
    return Ogl::DataVideoOGL::Upload(space, PixFmt::RGBAHalf, {image.width, image.height, 1, 1}, std::move(bytes));
}

TEST(ColorSpaceConverter, RoundTripsComeBackWithinOneLevel) {
    const Image input = Pattern(kWidth, kHeight, 3);
    for (const auto& via : {Conf::ColorSpace::BT709Linear, Conf::ColorSpace::BT2020}) {
        VideoPtr data = UploadHalf(input);
        Converter(via)->Process(data);
        Converter(Conf::ColorSpace::BT709)->Process(data);
        EXPECT_EQ(data->GetPixelFormat(), PixFmt::RGBAHalf);
        EXPECT_TRUE(PixelsNear(Download(data), input)) << "via " << via.ToString();
    }
}

TEST(ColorSpaceConverter, UnknownCodesFailTheFrameNamingThem) {
    struct Case {
        Conf::ColorSpace source;
        Conf::ColorSpace destination;
        const char* message = nullptr;
    };
    const std::array cases{
        Case{Conf::ColorSpace::BT709, {1, 2, 1}, "Transfer characteristics 2 are not supported"},
        Case{{1, 3, 1}, Conf::ColorSpace::BT709, "Transfer characteristics 3 are not supported"},
        Case{Conf::ColorSpace::BT709, {2, 1, 1}, "Colour primaries 2 are not supported"},
        Case{{22, 1, 1}, Conf::ColorSpace::BT709, "Colour primaries 22 are not supported"},
    };
    for (const auto& item : cases) {
        VideoPtr data = Upload(Pattern(kWidth, kHeight), false, item.source);
        Converter(item.destination)->Process(data);
        try {
            Download(data);
            ADD_FAILURE() << item.source.ToString() << " to " << item.destination.ToString() << " was converted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), item.message);
        }
    }
    EXPECT_THROW(Ogl::PrimariesConversion(4, 4), std::invalid_argument);
}

TEST(ColorSpaceConverter, LeavesFramesAlreadyInItsColourSpaceAndNamesItselfInStatistics) {
    const auto converter = Converter(Conf::ColorSpace::BT2020);
    const VideoPtr input = Upload(Pattern(kWidth, kHeight), false, Conf::ColorSpace::BT2020);
    VideoPtr data = input;
    converter->Process(data);
    EXPECT_EQ(data, input);
    VideoPtr none;
    converter->Process(none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(converter->GetStatistic().GetChild("frameCount").Get<uint64_t>(), 0U);

    VideoPtr converted = Upload(Pattern(kWidth, kHeight));
    converter->Process(converted);
    Download(converted);
    const Core::Property statistics = converter->GetStatistic();
    EXPECT_EQ(statistics.GetChild("name").Get<std::string>(),
              "`anonymous-namespace'::ColorSpaceConverter::GetStatistic");
    EXPECT_EQ(statistics.GetChild("frameCount").Get<uint64_t>(), 1U);

    const auto format = Conf::MakeFormatCodecVideo(PixFmt::RGB, Conf::ColorSpace::BT709, {kWidth, kHeight, 1, 1});
    converter->AdjustOutputFormat(format);
    EXPECT_EQ(format->GetColorSpace(), Conf::ColorSpace::BT2020);
}

struct SettingsTestHalve : Proc::SettingsOf<SettingsTestHalve> {
    static inline const std::string CLASS_ID = "TestHalve";
    static auto Fields() { return std::tuple{}; }
};

/// Halves linear light; frames in another colour space go through ProcessInColorSpace.
class HalveLinearLight final
    : public Ogl::EffectAlgorithmWithSettings<Ogl::OneInputEffectAlgorithm, SettingsTestHalve> {
public:
    KELPIN_ALGORITHM_NAME("HalveLinearLight")

    struct Seen {
        Conf::ColorSpace source;
        PixFmt sourceFormat{};
        Conf::ColorSpace target;
    };
    /// What the drawing step received, last time. Read after the frame is complete.
    Seen seen{};

    void Processing(Ogl::FramePtr& dst, Ogl::DataVideoPtr& src, double time, double progress,
                    const Ogl::ShaderStorage& storage, Ogl::OglCache* cache) override {
        if (!(src->GetColorSpace() == Conf::ColorSpace::BT709Linear)) {
            ProcessInColorSpace(Proc::SettingsColorSpaceConverter(Conf::ColorSpace::BT709Linear), dst, src, time,
                                progress, storage, cache);
            return;
        }
        static const Ogl::ShaderSources program{"Test_HalveLinearLight", Ogl::VShader::Id::FullFrame,
                                                std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(color.rgb * 0.5, color.a);
}
)glsl"),
                                                "ColorConversionTest"};
        seen = {src->GetColorSpace(), src->GetPixelFormat(), dst->GetColorSpace()};
        Ogl::Pass(storage, program).PerPixel("tex", src).DrawInto(*dst);
    }
};

TEST(ProcessInColorSpace, ConvertsTheInputInAndTheResultBack) {
    auto algorithm = std::make_shared<HalveLinearLight>();
    const auto effect = Proc::MakeOneInputWrapper(nullptr, std::shared_ptr<Ogl::IOneInputEffectAlgorithm>(algorithm));
    const Image input = Pattern(kWidth, kHeight, 2);
    VideoPtr data = Upload(input);
    effect->Process(data);
    const Image expected = input.Map([](const std::array<double, 4>& p) {
        return std::array<double, 4>{Bt709Encode(Bt709Decode(p[0]) / 2), Bt709Encode(Bt709Decode(p[1]) / 2),
                                     Bt709Encode(Bt709Decode(p[2]) / 2), p[3]};
    });
    EXPECT_TRUE(PixelsNear(Download(data), expected));
    EXPECT_EQ(data->GetColorSpace(), Conf::ColorSpace::BT709);
    EXPECT_EQ(algorithm->seen.source, Conf::ColorSpace::BT709Linear);
    EXPECT_EQ(algorithm->seen.sourceFormat, PixFmt::RGBAHalf);
    EXPECT_EQ(algorithm->seen.target, Conf::ColorSpace::BT709Linear);
}

TEST(ProcessInColorSpace, IsNotNeededForFramesInTheEffectsOwnSpace) {
    auto algorithm = std::make_shared<HalveLinearLight>();
    const auto effect = Proc::MakeOneInputWrapper(nullptr, std::shared_ptr<Ogl::IOneInputEffectAlgorithm>(algorithm));
    const Image input = Pattern(kWidth, kHeight, 2);
    VideoPtr data = Upload(input, false, Conf::ColorSpace::BT709Linear);
    effect->Process(data);
    const Image expected = input.Map([](const std::array<double, 4>& p) {
        return std::array<double, 4>{p[0] / 2, p[1] / 2, p[2] / 2, p[3]};
    });
    EXPECT_TRUE(PixelsNear(Download(data), expected));
    EXPECT_EQ(algorithm->seen.sourceFormat, PixFmt::RGBA);
}

}  // namespace
}  // namespace Kelpin::Test
