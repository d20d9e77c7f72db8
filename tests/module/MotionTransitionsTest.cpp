// The motion spin, the rage zoom and the parallax as clips through one wrapper, against their
// pictures and trails worked out on the CPU.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "TransitionSampling.h"
#include "foundation/Exception.h"
#include "settings/transitions/MotionTransitionSettings.h"

namespace Kelpin::Test {
namespace {

Rgba SampleMirrored(const Image& image, double u, double v) {
    return Sample(image, Mirrored(u), Mirrored(v));
}

/// One transition object played frame by frame, as the application plays a clip.
class Clip {
public:
    explicit Clip(const std::string& classId, const std::string& settingsJson = "")
        : effect_(Factory().CreateTwoInputEffect(classId, Proc::ImplNames::OGL, nullptr)) {
        if (!settingsJson.empty()) {
            effect_->SetSettings(Core::Property::FromJsonText(settingsJson));
        }
        effect_->SetProgress({0, kLength});
    }
    Clip(const std::string& classId, const Proc::Settings& settings) : Clip(classId) { effect_->SetSettings(settings); }

    void SetSettings(const std::string& settingsJson) {
        effect_->SetSettings(Core::Property::FromJsonText(settingsJson));
    }

    Image At(const Image& a, const Image& b, double progress) {
        const auto timeStamp = static_cast<int64_t>(std::llround(progress * kLength));
        boost::intrusive_ptr<Proc::IDataVideo> first = ToFrame(a, false, Conf::ColorSpace::BT709, timeStamp, 0);
        effect_->Process(first, ToFrame(b, false, Conf::ColorSpace::BT709, timeStamp, 0));
        return Download(first);
    }

private:
    static constexpr int64_t kLength = 1000000;
    boost::intrusive_ptr<Proc::ITwoInputEffectVideo> effect_;
};

/// The accumulator after blending `input` over `previous` with the weight `past`, in 8 bits.
Image Accumulate(const Image& previous, const Image& input, double past) {
    Image result = input;
    for (std::size_t i = 0; i < input.rgba.size(); ++i) {
        result.rgba[i] = ToByte((input.rgba[i] * (1 - past) + previous.rgba[i] * past) / 255.0);
    }
    return result;
}

double TrailWeight(double maxScale, double progress) {
    return maxScale * (1 - 16 * std::pow(progress - 0.5, 4.0));
}

// --- Motion spin ------------------------------------------------------------------------------

/// The picture turned by `halfTurns` about its middle in texture coordinates: positive turns it
/// counter-clockwise as the viewer sees it (v grows downwards). Upside down first when asked.
Image Turned(const Image& image, double halfTurns, bool upsideDown) {
    const double angle = halfTurns * std::numbers::pi;
    return Computed(image.width, image.height, [&](double u, double v) {
        double x = u - 0.5;
        double y = v - 0.5;
        if (upsideDown) {
            x = -x;
            y = -y;
        }
        // The output at (x, y) shows what lay at (x, y) turned clockwise on screen by the angle.
        return SampleMirrored(image, x * std::cos(angle) - y * std::sin(angle) + 0.5,
                              x * std::sin(angle) + y * std::cos(angle) + 0.5);
    });
}

double Eased(double t) {
    return t < 0.5 ? 8 * std::pow(t, 4.0) : 1 - 8 * std::pow(1 - t, 4.0);
}

/// The motion spin played on the CPU: the step measured between the first two frames, five
/// sub-steps a frame ending at the frame's progress, a trail for each picture.
class SpinModel {
public:
    SpinModel(double maxScale, double sign) : maxScale_(maxScale), sign_(sign) {}

    Image At(const Image& a, const Image& b, double progress) {
        if (calls_ == 1) {
            step_ = progress;
        } else if (calls_ == 2) {
            step_ = progress - step_;
        }
        ++calls_;
        if (progress <= step_) {
            return progress < 0.5 ? a : b;
        }
        Image shown = Spin(b, progress, true, incoming_);
        if (progress < 0.5) {
            shown = Spin(a, progress, false, outgoing_);
        }
        return shown;
    }

private:
    Image Spin(const Image& picture, double progress, bool upsideDown, std::optional<Image>& trail) const {
        const double weight = TrailWeight(maxScale_, progress);
        Image accumulated;
        for (int i = 0; i < 5; ++i) {
            const double t = progress - step_ * (4 - i) / 5;
            const Image subStep = Turned(picture, sign_ * Eased(t), upsideDown);
            accumulated = Accumulate(trail ? *trail : subStep, subStep, weight);
            trail = accumulated;
        }
        return accumulated;
    }

    double maxScale_;
    double sign_;
    int calls_ = 1;
    double step_ = 0;
    std::optional<Image> outgoing_;
    std::optional<Image> incoming_;
};

TEST(TransitionMotionSpin, HalfWayTheIncomingPictureIsAQuarterTurnShortOfUpright) {
    // Without a trail each frame shows its last sub-step; half way the incoming picture has turned
    // a quarter of the way from upside down, so it lies a quarter turn back from upright, and
    // arrives at the end by turning on the named way.
    const Image a = Pattern(8, 8, 0);
    const Image b = Pattern(8, 8, 3);
    struct Case {
        const char* direction = nullptr;
        Image halfWay;
    };
    const Case cases[] = {
        {"counterClockwise", Assembled(8, 8, [&](int x, int y) { return b.At(y, 7 - x); })},
        {"clockwise", Assembled(8, 8, [&](int x, int y) { return b.At(7 - y, x); })},
    };
    for (const Case& c : cases) {
        Clip clip("TransitionMotionSpin",
                  std::string(R"({"maxMotionBlurScale": 0, "direction": ")") + c.direction + "\"}");
        EXPECT_TRUE(PixelsNear(clip.At(a, b, 0), a, 0)) << c.direction << ": the first frame is a copy";
        EXPECT_TRUE(PixelsNear(clip.At(a, b, 0.25), a, 0)) << c.direction << ": a step's worth in, still a copy";
        EXPECT_TRUE(PixelsNear(clip.At(a, b, 0.5), c.halfWay)) << c.direction;
        EXPECT_TRUE(PixelsNear(clip.At(a, b, 1), b)) << c.direction << ": upright at the end";
    }
}

TEST(TransitionMotionSpin, RendersFiveSubStepsWhateverTheMeasuredStep) {
    // Each frame blends five sub-steps into each picture's trail; the step comes from the first
    // two frames, and a repeated frame or a seek backwards still ends on the frame's progress.
    const Image a = Pattern(9, 7, 1);
    const Image b = Pattern(9, 7, 4);
    struct Case {
        const char* what;
        std::vector<double> frames;
        const char* direction;
        double sign;
    };
    const Case cases[] = {
        {"steady", {0, 0.1, 0.3, 0.5}, "counterClockwise", 1},
        {"repeated frame", {0.3, 0.3, 0.4, 0.5}, "clockwise", -1},
        {"seek backwards", {0.6, 0.3, 0.4}, "counterClockwise", 1},
    };
    for (const Case& c : cases) {
        Clip clip("TransitionMotionSpin",
                  std::string(R"({"maxMotionBlurScale": 0.6, "direction": ")") + c.direction + "\"}");
        SpinModel model(0.6, c.sign);
        for (const double progress : c.frames) {
            EXPECT_TRUE(PixelsNear(clip.At(a, b, progress), model.At(a, b, progress), 2))
                << c.what << " at " << progress;
        }
    }
}

TEST(TransitionMotionSpin, RefusesAnUnknownDirectionOnceItSpins) {
    Proc::SettingsTransitionMotionSpin settings;
    settings.direction = static_cast<Proc::SettingsTransitionMotionSpin::Direction>(2);
    Clip clip("TransitionMotionSpin", settings);
    const Image a = Pattern(4, 4, 0);
    clip.At(a, a, 0);
    clip.At(a, a, 0.1);
    try {
        clip.At(a, a, 0.3);
        ADD_FAILURE() << "direction 2 was accepted";
    } catch (const std::exception& error) {
        EXPECT_EQ(DescribeException(error), "Unknown direction: 2");
        EXPECT_EQ(RecordedFunction(error), "operator ()");
    }
}

// --- Rage zoom --------------------------------------------------------------------------------

Image Zoomed(const Image& image, double scale) {
    return Computed(image.width, image.height, [&](double u, double v) {
        return SampleMirrored(image, (u - 0.5) * scale + 0.5, (v - 0.5) * scale + 0.5);
    });
}

TEST(TransitionRageZoom, ZoomsIntoTheMiddleOrOutAmongMirroredCopies) {
    const Image a = Pattern(12, 8, 1);
    const Image b = Pattern(12, 8, 4);
    // Just before the cut the zoom is (2 x 0.49)^4 = 0.922 of the picture.
    const double zoom = std::pow(0.98, 4.0);
    struct Case {
        const char* type;
        double scale;
    };
    for (const Case c : {Case{"zoomIn", 1 - zoom}, Case{"zoomOut", 1 + zoom}}) {
        const std::string settings = std::string(R"({"type": ")") + c.type + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionRageZoom", settings, a, b, 0.49), Zoomed(a, c.scale)))
            << c.type;
    }
}

TEST(TransitionRageZoom, TrailsWithAFixedWeightAndCutsCleanlyToTheIncomingPicture) {
    // No settings: the defaults, with the trail weighing 0.6 (153/255, which the blend holds).
    Clip clip("TransitionRageZoom");
    const Image a = Pattern(10, 6, 2);
    const Image b = Pattern(10, 6, 5);
    const auto zoomedAt = [&](double progress) { return Zoomed(a, 1 - std::pow(2 * progress, 4.0)); };
    const Image first = clip.At(a, b, 0.3);
    EXPECT_TRUE(PixelsNear(first, zoomedAt(0.3)));
    const Image second = clip.At(a, b, 0.4);
    EXPECT_TRUE(PixelsNear(second, Accumulate(first, zoomedAt(0.4), 0.6)));
    EXPECT_TRUE(PixelsNear(clip.At(a, b, 0.5), b, 0));
    EXPECT_TRUE(PixelsNear(clip.At(a, b, 0.7), b, 0));
    // The cut leaves the trail as it was: seeking back goes on from it, and new settings keep it.
    clip.SetSettings(R"({"type": "zoomOut"})");
    EXPECT_TRUE(PixelsNear(clip.At(a, b, 0.4), Accumulate(second, Zoomed(a, 1 + std::pow(0.8, 4.0)), 0.6)));
}

// --- Parallax ---------------------------------------------------------------------------------

/// The thirds slid down by their shifts, with the parallax's rules for crops and for the edges.
Image Slid(const Image& image, std::array<double, 3> shift, std::array<bool, 2> crop) {
    return Computed(image.width, image.height, [&](double u, double v) {
        double y = v;
        if (v < 1.0 / 3) {
            y = v - shift[0];
            y = crop[0] && y > 1.0 / 3 ? v : y;
        } else if (v < 2.0 / 3) {
            y = v - shift[1];
        } else {
            y = v - shift[2];
            y = crop[1] && y < 2.0 / 3 ? v : y;
        }
        return Sample(image, u, y < 0 || y > 1 ? v : y);
    });
}

/// A lens of one term: the point at distance r from the middle shows what lies at r (2 - zoom +
/// distortion r^2) / 2.
Image Bent(const Image& image, double zoom, double distortion) {
    return Computed(image.width, image.height, [&](double u, double v) {
        const double x = 2 * u - 1;
        const double y = 2 * v - 1;
        const double k = 2 - zoom + distortion * (x * x + y * y);
        return Sample(image, x * k / 4 + 0.5, y * k / 4 + 0.5);
    });
}

TEST(TransitionParallax, SlidesEachThirdByItsOwnSpeedThroughTheLens) {
    // A quarter of the way in (or out) each third has slid by a quarter of its speed; rows of an
    // 8-pixel frame are 1/8 high, so these shifts are whole rows, and the lens runs at half
    // strength. A fresh transition shows its first frame without a trail.
    const Image a = Pattern(10, 8, 1);
    const Image b = Pattern(10, 8, 4);
    struct Case {
        double progress;
        const char* settings;
        std::array<double, 3> shift;
        std::array<bool, 2> crop;
        double zoom;
        double distortion;
    };
    const Case cases[] = {
        {0.25,
         R"({"speed": [0.5, -0.5, 1], "crop": [false, false], "maxLensZoom": 0, "maxLensDistortion": 0})",
         {0.125, -0.125, 0.25},
         {false, false},
         0,
         0},
        {0.75,
         R"({"speed": [-0.5, 0.5, 0.5], "crop": [true, true], "maxLensZoom": 0, "maxLensDistortion": 0})",
         {-0.125, 0.125, 0.125},
         {true, true},
         0,
         0},
        {0.75,
         R"({"speed": [-0.5, 0.5, 0.5], "crop": [false, false], "maxLensZoom": 0, "maxLensDistortion": 0})",
         {-0.125, 0.125, 0.125},
         {false, false},
         0,
         0},
        {0.25,
         R"({"speed": [0.5, 0, -1], "crop": [false, true], "maxLensZoom": 0.4, "maxLensDistortion": -0.3})",
         {0.125, 0, -0.25},
         {false, true},
         0.2,
         -0.15},
    };
    for (const Case& c : cases) {
        const Image& picture = c.progress < 0.5 ? a : b;
        const Image expected = Bent(Slid(picture, c.shift, c.crop), c.zoom, c.distortion);
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionParallax", c.settings, a, b, c.progress), expected))
            << c.settings << " at " << c.progress;
    }
}

TEST(TransitionParallax, TrailsByItsWeightAtTheFrameAndStartsAfreshOnANewSize) {
    const Image a = Pattern(10, 8, 1);
    const Image b = Pattern(10, 8, 4);
    const std::string settings =
        R"({"speed": [0.5, -0.5, 1], "maxLensZoom": 0, "maxLensDistortion": 0, "maxMotionBlurScale": 0.6})";
    Clip clip("TransitionParallax", settings);
    const std::array<bool, 2> crop{true, true};
    const Image first = clip.At(a, b, 0.25);
    EXPECT_TRUE(PixelsNear(first, Slid(a, {0.125, -0.125, 0.25}, crop)));
    // Half way the weight is the largest, and the picture is the incoming one slid by its most.
    const Image second = clip.At(a, b, 0.5);
    EXPECT_TRUE(PixelsNear(second, Accumulate(first, Slid(b, {0.25, -0.25, 0.5}, crop), TrailWeight(0.6, 0.5))));
    // At the end the weight is 0: the incoming picture as it is.
    EXPECT_TRUE(PixelsNear(clip.At(a, b, 1), b, 0));
    // Another frame size renders as a fresh transition would.
    const Image smallA = Pattern(7, 5, 2);
    const Image smallB = Pattern(7, 5, 6);
    EXPECT_TRUE(PixelsNear(clip.At(smallA, smallB, 0.4),
                           RenderTwoInput("TransitionParallax", settings, smallA, smallB, 0.4), 0));
}

}  // namespace
}  // namespace Kelpin::Test
