// Colour conversion: the toolkit's converter, the colour-space converter effect, and effects that
// work in a colour space of their own through ProcessInColorSpace. References are computed here
// from the published transfer formulas and from primaries matrices derived from the chromaticities.
#include <algorithm>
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

// The published curves, in relative light where 1 is reference white: sRGB (IEC 61966-2-1), PQ
// (SMPTE ST 2084) with white at 203 nits, and HLG (BT.2100) on a 1000-nit display with white at
// 203 nits.
constexpr double kReferenceWhite = 203;
constexpr double kHlgPeak = 1000;
constexpr double kPqM1 = 2610.0 / 16384;
constexpr double kPqM2 = 2523.0 / 4096 * 128;
constexpr double kPqC1 = 3424.0 / 4096;
constexpr double kPqC2 = 2413.0 / 4096 * 32;
constexpr double kPqC3 = 2392.0 / 4096 * 32;
constexpr double kHlgA = 0.17883277;
constexpr double kHlgB = 1 - 4 * kHlgA;
const double kHlgC = 0.5 - kHlgA * std::log(4 * kHlgA);
const glm::dvec3 kBt2020Luma(0.2627, 0.6780, 0.0593);

double SrgbDecode(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}
double SrgbEncode(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}
double PqDecode(double value) {
    const double power = std::pow(value, 1 / kPqM2);
    return 10000 * std::pow(std::max(power - kPqC1, 0.0) / (kPqC2 - kPqC3 * power), 1 / kPqM1) / kReferenceWhite;
}
double PqEncode(double linear) {
    const double power = std::pow(std::min(linear * kReferenceWhite / 10000, 1.0), kPqM1);
    return std::pow((kPqC1 + kPqC2 * power) / (1 + kPqC3 * power), kPqM2);
}
double HlgInverseOetf(double value) {
    return value <= 0.5 ? value * value / 3 : (std::exp((value - kHlgC) / kHlgA) + kHlgB) / 12;
}
double HlgOetf(double scene) {
    return scene <= 1.0 / 12 ? std::sqrt(3 * scene) : kHlgA * std::log(12 * scene - kHlgB) + kHlgC;
}
/// The system gamma of 1.2 belongs to the 1000-nit display.
glm::dvec3 HlgDecode(const glm::dvec3& value) {
    const glm::dvec3 scene(HlgInverseOetf(value.r), HlgInverseOetf(value.g), HlgInverseOetf(value.b));
    return kHlgPeak * std::pow(glm::dot(kBt2020Luma, scene), 0.2) * scene / kReferenceWhite;
}
glm::dvec3 HlgEncode(const glm::dvec3& linear) {
    const glm::dvec3 display = linear * kReferenceWhite / kHlgPeak;
    const double sceneLuma = std::pow(glm::dot(kBt2020Luma, display), 1 / 1.2);
    const glm::dvec3 scene = display / std::pow(sceneLuma, 0.2);
    return {HlgOetf(scene.r), HlgOetf(scene.g), HlgOetf(scene.b)};
}

glm::dvec3 Decode(const glm::dvec3& value, uint32_t transfer) {
    const auto each = [&](double (*curve)(double)) {
        return glm::dvec3(curve(value.r), curve(value.g), curve(value.b));
    };
    switch (transfer) {
        case 8:
            return value;
        case 13:
            return each(SrgbDecode);
        case 16:
            return each(PqDecode);
        case 18:
            return HlgDecode(value);
        default:
            return each(Bt709Decode);
    }
}

glm::dvec3 Encode(const glm::dvec3& linear, uint32_t transfer) {
    const glm::dvec3 positive = glm::max(linear, glm::dvec3(0));
    const auto each = [&](double (*curve)(double)) {
        return glm::dvec3(curve(positive.r), curve(positive.g), curve(positive.b));
    };
    switch (transfer) {
        case 8:
            return positive;
        case 13:
            return each(SrgbEncode);
        case 16:
            return each(PqEncode);
        case 18:
            return HlgEncode(positive);
        default:
            return each(Bt709Encode);
    }
}

/// The published chromaticities: BT.709, BT.470 System B/G, SMPTE 170M, BT.2020 and Display P3.
glm::dmat3 PrimariesToXyz(uint32_t code) {
    switch (code) {
        case 5:
            return RgbToXyz({0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06});
        case 6:
            return RgbToXyz({0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070});
        case 9:
            return RgbToXyz({0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046});
        case 12:
            return RgbToXyz({0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060});
        default:
            return RgbToXyz({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06});
    }
}

/// The pattern beside full and half primaries and secondaries, where the gamuts differ most.
Image Saturated() {
    const Image pattern = Pattern(kWidth, kHeight, 5);
    Image image = pattern;
    for (const std::array<uint8_t, 3> rgb : {std::array<uint8_t, 3>{255, 0, 0},
                                             {0, 255, 0},
                                             {0, 0, 255},
                                             {0, 255, 255},
                                             {255, 0, 255},
                                             {255, 255, 0},
                                             {128, 0, 0},
                                             {0, 128, 0},
                                             {0, 0, 128},
                                             {0, 128, 128},
                                             {128, 0, 128},
                                             {128, 128, 0},
                                             {255, 255, 255},
                                             {60, 60, 60}}) {
        image.rgba.insert(image.rgba.end(), {rgb[0], rgb[1], rgb[2], 200});
    }
    static_assert(kWidth == 7, "the fourteen colours fill two rows");
    image.height += 2;
    return image;
}

TEST(ColorSpaceConverter, EachTransferAndPrimariesFollowThePublishedFormulas) {
    const std::array<std::pair<Conf::ColorSpace, Conf::ColorSpace>, 9> cases{{
        {Conf::ColorSpace::BT709, {1, 13, 1}},
        {{1, 13, 1}, Conf::ColorSpace::BT709Linear},
        {Conf::ColorSpace::BT709, {9, 16, 9}},
        {{9, 16, 9}, {9, 8, 9}},
        {Conf::ColorSpace::BT709, {9, 18, 9}},
        {{9, 18, 9}, {9, 8, 9}},
        {Conf::ColorSpace::BT709, {5, 1, 5}},
        {Conf::ColorSpace::BT709, {6, 1, 6}},
        {Conf::ColorSpace::BT709, {12, 1, 1}},
    }};
    const Image input = Saturated();
    for (const auto& [source, destination] : cases) {
        const glm::dmat3 primaries =
            glm::inverse(PrimariesToXyz(destination.primaries)) * PrimariesToXyz(source.primaries);
        const Image expected = input.Map([&](const std::array<double, 4>& p) {
            const glm::dvec3 linear = primaries * Decode({p[0], p[1], p[2]}, source.transfer);
            const glm::dvec3 encoded = Encode(linear, destination.transfer);
            return std::array<double, 4>{encoded.r, encoded.g, encoded.b, p[3]};
        });
        VideoPtr data = Upload(input, false, source);
        Converter(destination)->Process(data);
        EXPECT_TRUE(PixelsNear(Download(data), expected)) << source.ToString() << " to " << destination.ToString();
    }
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
