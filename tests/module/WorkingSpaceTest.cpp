// Effects that work in a colour space of their own convert each HDR frame in and back. Every pixel
// has to come back as it would alone: one-pixel columns of black and PQ or HLG white, whose linear
// light is tens of times reference white, must lend their neighbours nothing.
#include <array>
#include <string>
#include <vector>

#include "PictureReference.h"
#include "TestHost.h"

namespace Kelpin::Test {
namespace {

constexpr std::array<uint8_t, 4> kBlack{0, 0, 0, 255};
constexpr std::array<uint8_t, 4> kWhite{255, 255, 255, 255};

Image Render(const std::string& classId, const std::string& settings, const Image& input,
             const Conf::ColorSpace& space) {
    const auto effect = MakeEffect(classId, settings);
    boost::intrusive_ptr<Proc::IDataVideo> data = Upload(input, false, space);
    effect->Process(data);
    return Download(data);
}

TEST(WorkingColourSpace, HdrColumnsOfBlackAndWhiteKeepEachPixelToItself) {
    struct Effect {
        std::string classId;
        std::string settings;
    };
    const std::vector<Effect> effects{
        {"EffectGIMPColorTemperature", R"({"originalTemperature": 6000, "intendedTemperature": 6500})"},
        {"EffectColorSelect", ""},
        {"EffectChromakey", ""},
        {"EffectGIMPShadowsHightlights", R"({"highlights": 50})"},
        {"EffectColorBalance", R"({"saturation": 50})"},
    };
    const std::vector<Conf::ColorSpace> spaces{{9, 16, 9}, {9, 18, 9}};
    // The rasteriser misses the texel centres by more the wider the frame; an odd width as well.
    const std::vector<int> widths{333, 1920};
    constexpr int kHeight = 16;
    for (const Conf::ColorSpace& space : spaces) {
        for (const Effect& effect : effects) {
            // What black and white become when no neighbour differs.
            const auto black = Render(effect.classId, effect.settings, Solid(2, 2, kBlack), space).At(0, 0);
            const auto white = Render(effect.classId, effect.settings, Solid(2, 2, kWhite), space).At(0, 0);
            for (const int width : widths) {
                const Image columns =
                    Generate(width, kHeight, [](int x, int) { return ToUnit(x % 2 == 0 ? kBlack : kWhite); });
                const Image expected =
                    Generate(width, kHeight, [&](int x, int) { return ToUnit(x % 2 == 0 ? black : white); });
                // Exactly: each pixel goes through the same arithmetic as in the flat frames.
                EXPECT_TRUE(PixelsNear(Render(effect.classId, effect.settings, columns, space), expected, 0))
                    << effect.classId << " in " << space.ToString() << " at width " << width;
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
