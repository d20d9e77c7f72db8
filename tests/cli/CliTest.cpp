// kelpin-host as a user runs it: a child process in a folder of its own, with PNG files and raw
// frames written and read by the test.
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include <fmt/format.h>
#include <png.h>

#include "HostProcess.h"
#include "PictureReference.h"

namespace Kelpin::Test {
namespace {

using Json = nlohmann::json;

// Splits at newlines and drops them. A newline at the very end adds no empty line, so "a\nb\n"
// gives two lines, as "a\nb" does, and an empty text gives none. The tests rely on this when they
// compare the number of lines with the number of registrations.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// The text of a piece of the gallery's page: its tags dropped and its entities read.
std::string TextOf(std::string html) {
    // After the erase the text behind the tag has moved up to the same position, so the search
    // goes on from there without a step forward; stepping on would miss a tag that follows
    // directly. Tags go before entities are read, or an escaped "<" in a command would be taken
    // for the start of a tag.
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at)) {
        html.erase(at, html.find('>', at) + 1 - at);
    }
    // The ampersand comes last. Read first, it would turn "&amp;lt;" into "&lt;" and then into
    // "<", although the text meant the four characters "&lt;".
    const std::pair<std::string, std::string> entities[] = {
        {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, text] : entities) {
        // Searching on from behind the replaced character keeps its result from being read again:
        // "&amp;amp;" becomes "&amp;" and stays so.
        for (std::size_t at = html.find(entity); at != std::string::npos; at = html.find(entity, at + 1)) {
            html.replace(at, entity.size(), text);
        }
    }
    return html;
}

// The result expected of EffectInvert at its default intensity of 1, worked out without the host:
// a colour value of 10 becomes 245, and alpha is kept.
Image Inverted(const Image& image) {
    Image result = image;
    for (std::size_t i = 0; i < result.rgba.size(); ++i) {
        // The bytes run red, green, blue, alpha, so those with remainder 3 are alpha.
        if (i % 4 != 3) {
            result.rgba[i] = static_cast<uint8_t>(255 - image.rgba[i]);
        }
    }
    return result;
}

// The picture as raw RGBA bytes without any header, the form in which frames go through the host's
// pipes and .rgba files.
std::string Bytes(const Image& image) {
    return {image.rgba.begin(), image.rgba.end()};
}

// Cuts frame `index`, counted from 0, out of a raw stream. A 4x3 frame takes 48 bytes, so frame 2
// begins at byte 96. Nothing is checked here: the stream must hold the whole frame, which is why
// the callers first assert its size.
Image FrameOf(const std::string& stream, int index, int width, int height) {
    // The cast comes before the products, so that they are computed in the wide type and not in
    // int.
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    const auto begin = stream.begin() + static_cast<std::ptrdiff_t>(size * index);
    return {width, height, std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(size))};
}

/// A raw stream of opaque pictures, a new one each frame, and one opaque B for all of them.
struct CrossfadeClip {
    // Picture i of this list is frame i of `stream`, byte for byte; the tests send the stream and
    // compute what they expect from the list.
    std::vector<Image> a;
    std::string stream;
    Image b;
};

class CliTest : public ::testing::Test {
protected:
    // Runs the host in the test's scratch folder, so the plain file names in the arguments mean
    // files that the test writes and reads through folder_.
    HostResult Run(const HostRun& run) { return RunHost(run, folder_.Path()); }

    /// The clip's pictures, with B written as b.png.
    CrossfadeClip CrossfadeInputs(int width, int height, int frames) {
        CrossfadeClip clip;
        for (int i = 0; i < frames; ++i) {
            // The seed of the pattern changes with the frame, so that frames given back in the
            // wrong order or given twice do not match.
            clip.a.push_back(Opaque(Pattern(width, height, i + 1)));
            clip.stream += Bytes(clip.a.back());
        }
        clip.b = Opaque(Pattern(width, height, 9));
        // The last argument asks for an alpha channel in the file, although the picture is opaque
        // throughout.
        WritePng(folder_ / "b.png", clip.b, true);
        return clip;
    }

    // GoogleTest makes a new fixture object for each test, so each starts with a folder of its own
    // and no test sees files left by another.
    ScratchFolder folder_;
};

// Takes the registry linked into the test as the truth and holds each line of `list` against the
// registration at the same place, so a missing, extra or moved line fails.
TEST_F(CliTest, ListNamesEveryRegistrationInOrderWithItsTabAndKind) {
    const HostResult result = Run({{"list"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = Lines(result.out);
    const auto& registrations = TheModule().GetRegistry().Registrations();
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(lines.size(), registrations.size()) << result.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& registration = registrations[i];
        // The tab is not read from the registration but follows from the prefix of its class id.
        const bool transition = registration.classId.starts_with("Transition");
        EXPECT_EQ(lines[i], fmt::format("{}\t{}\t{}", registration.classId, transition ? "transitions" : "effects",
                                        Host::KindName(registration.Kind())));
    }
    // Two lines spelt out in full. The loop above takes its expectations from the registry, and so
    // would also pass if these two were missing from both sides.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "EffectInvert\teffects\tone-input"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TransitionCrossfade\ttransitions\ttwo-input"), lines.end());
}

// Describes each registration twice, as JSON and as text, and checks the form of the JSON and that
// the text tells the same. After that, chosen fields are compared with values written out here,
// since the general checks would accept a wrong range or type as long as it is well formed.
TEST_F(CliTest, DescribeGivesEveryFieldAsJsonAndAsText) {
    for (const auto& registration : TheModule().GetRegistry().Registrations()) {
        const std::string& id = registration.classId;
        const HostResult result = Run({{"describe", id, "--json"}});
        ASSERT_EQ(result.exitCode, 0) << id << ": " << result.err;
        const Json description = Json::parse(result.out);
        // Every registration belongs to a family of the gallery and the reference, and has its line.
        EXPECT_NE(description.at("family"), "Other") << id;
        // Kept for the text form further down, whose second line must be the same sentence.
        const std::string summary = description.at("summary");
        EXPECT_FALSE(summary.empty()) << id;
        ASSERT_TRUE(description.at("fields").is_array()) << id;
        for (const auto& field : description["fields"]) {
            // The ten keys are name, type, default, min, max, values, numbers, help, accepts and
            // example. The rest of the loop looks at each of them, so the count is there to catch
            // an extra key.
            EXPECT_EQ(field.size(), 10U) << id << ": " << field.dump();
            EXPECT_TRUE(field.at("name").is_string()) << id;
            EXPECT_FALSE(field.at("type").get<std::string>().empty()) << id << ": " << field.dump();
            EXPECT_TRUE(field.contains("default")) << id;
            // The first look goes through at(), which throws if the key is missing. The bare
            // brackets that follow do not check this on a constant object, so they may come only
            // after it.
            EXPECT_TRUE(field.at("min").is_null() || field["min"].is_number()) << id;
            EXPECT_TRUE(field.at("max").is_null() || field["max"].is_number()) << id;
            EXPECT_TRUE(field.at("values").is_array()) << id;
            // The two lists run side by side, so that each named value has its number.
            EXPECT_EQ(field.at("numbers").size(), field["values"].size()) << id;
            EXPECT_FALSE(field.at("help").get<std::string>().empty()) << id;
            EXPECT_FALSE(field.at("accepts").get<std::string>().empty()) << id;
            // Whole-number fields have whole bounds.
            if (field["type"] == "int" || field["type"] == "int list") {
                // Asks how the number is written and not how large it is: 1 passes and 1.0 does
                // not.
                EXPECT_TRUE(field["min"].is_null() || field["min"].is_number_integer()) << id << ": " << field.dump();
                EXPECT_TRUE(field["max"].is_null() || field["max"].is_number_integer()) << id << ": " << field.dump();
            }
            // Every value of many parts shows its shape and an example, as text too.
            const bool many = field["type"] == "boxes" || field["type"] == "masks" || field["type"] == "curves" ||
                              field["type"] == "table" || field["type"] == "point" || field["type"] == "frame" ||
                              field["type"] == "settings" || field["type"] == "settings list";
            // An equality and not an implication: the listed types must have an example, and the
            // other types must have null.
            EXPECT_EQ(!field.at("example").is_null(), many) << id << ": " << field.dump();
        }
        const HostResult text = Run({{"describe", id}});
        EXPECT_EQ(text.exitCode, 0) << id << ": " << text.err;
        // The line comes first, after the name.
        const auto lines = Lines(text.out);
        ASSERT_GE(lines.size(), 2U) << text.out;
        EXPECT_TRUE(lines[0].starts_with(id + ": ")) << text.out;
        EXPECT_EQ(lines[1], summary) << text.out;
        // In the order of its keys as written, as the text gives it.
        const auto ordered = nlohmann::ordered_json::parse(result.out);
        for (const auto& field : ordered["fields"]) {
            EXPECT_NE(text.out.find(field["name"].get<std::string>()), std::string::npos) << text.out;
            if (!field["example"].is_null()) {
                // The text must carry the example in exactly the form that dump() gives, without
                // spaces between the parts.
                EXPECT_NE(text.out.find("such as " + field["example"].dump()), std::string::npos) << text.out;
            }
        }
    }

    const HostResult invert = Run({{"describe", "EffectInvert", "--json"}});
    EXPECT_EQ(Json::parse(invert.out)["summary"], "Inverts red, green and blue; alpha is kept.");
    // Taken by position: the intensity has to be the first field of the effect.
    const Json intensity = Json::parse(invert.out)["fields"].at(0);
    EXPECT_EQ(intensity["name"], "intensity");
    EXPECT_EQ(intensity["type"], "number");
    EXPECT_EQ(intensity["default"], 1.0);
    EXPECT_EQ(intensity["min"], 0.0);
    EXPECT_EQ(intensity["max"], 1.0);
    EXPECT_EQ(intensity["values"], Json::array());

    // Fetches one field's description from a new run of the host. A missing field is reported with
    // ADD_FAILURE and gives null, because the fatal assertions of GoogleTest cannot be used in a
    // function that returns a value. Both returns must have the type Json for the lambda's return
    // type to be deduced.
    auto fieldOf = [&](const std::string& id, const std::string& name) {
        const Json description = Json::parse(Run({{"describe", id, "--json"}}).out);
        for (const auto& field : description["fields"]) {
            if (field["name"] == name) {
                return field;
            }
        }
        ADD_FAILURE() << id << " has no " << name;
        return Json();
    };
    // A flag held as a whole number; a list of whole numbers; a point's own range; an enumeration.
    const Json smooth = fieldOf("EffectVignetteFilter", "smoothFalloff");
    EXPECT_EQ(smooth["type"], "int");
    // Compared as text, because the library holds 0 and 0.0 to be equal as numbers; the text would
    // show a bound that is not whole.
    EXPECT_EQ(smooth["min"].dump() + " " + smooth["max"].dump(), "0 1");
    EXPECT_NE(Run({{"describe", "EffectVignetteFilter"}}).out.find("smoothFalloff  int = 1  on or off"),
              std::string::npos);
    const Json midtones = fieldOf("EffectGIMPBalanceChroma", "midtones");
    EXPECT_EQ(midtones["type"], "int list");
    EXPECT_EQ(midtones["accepts"], "a list of 3 whole numbers from -100 to 100");
    const Json point = fieldOf("TransitionRipple", "point");
    EXPECT_EQ(point["min"], 0.0);
    EXPECT_EQ(point["max"], 1.0);
    const Json crops = fieldOf("EffectCrop", "cropX");
    // As text again, so that 65535.0 would fail.
    EXPECT_EQ(crops["max"].dump(), "65535");
}

TEST_F(CliTest, VersionIsGivenWithoutASubcommand) {
    const HostResult result = Run({{"--version"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The whole output has to match, so a line before or after the version fails too.
    EXPECT_TRUE(std::regex_match(result.out, std::regex("kelpin-host [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << result.out;
}

// Sends the same small picture through the effect once with and once without an alpha channel, and
// expects both the exact pixels and a file of the same kind as the input.
TEST_F(CliTest, RenderInvertsAPngUprightKeepingAlphaOrItsAbsence) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        // Five RGB pixels make a row of 15 bytes, which is no multiple of four, so row padding
        // wrongly kept or left out on the way would shift the pixels and show.
        const Image input = alpha ? Pattern(5, 3) : Opaque(Pattern(5, 3));
        WritePng(folder_ / "in.png", input, alpha);
        const HostResult result = Run({{"render", "EffectInvert", "-i", "in.png", "-o", "out.png"}});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // Starts as the opposite of the expected answer, so that the check below can pass only if
        // ReadPng has set it.
        bool outputAlpha = !alpha;
        const Image output = ReadPng(folder_ / "out.png", &outputAlpha);
        EXPECT_EQ(outputAlpha, alpha);
        // No tolerance: inverting 8-bit values has an exact result.
        EXPECT_TRUE(PixelsNear(output, Inverted(input), 0));
    }
}

// The setting has the type int, yet JSON's true and false must do the same as 1 and 0.
TEST_F(CliTest, FlagsHeldAsWholeNumbersTakeTrueAndFalse) {
    WritePng(folder_ / "in.png", Opaque(Pattern(16, 9)), true);
    auto render = [&](const std::string& value) {
        // The value goes into the JSON bare and without quotes, as {"smoothFalloff": true}, so
        // that the host sees a boolean or a number and not a string.
        const HostResult result = Run({{"render", "EffectVignetteFilter", "-i", "in.png", "-o", "out.png", "-s",
                                        R"({"smoothFalloff": )" + value + "}"}});
        EXPECT_EQ(result.exitCode, 0) << value << ": " << result.err;
        // Each call writes over the same out.png, so the picture is read back at once and compared
        // from memory.
        return ReadPng(folder_ / "out.png");
    };
    const Image on = render("true");
    const Image off = render("false");
    EXPECT_TRUE(PixelsNear(on, render("1"), 0));
    EXPECT_TRUE(PixelsNear(off, render("0"), 0));
    // Gives the two checks above their meaning: a host that ignored the flag would pass those, but
    // not this one.
    EXPECT_FALSE(PixelsNear(on, off, 0));
}

// Writes the same 3x2 picture size in four kinds of PNG and lets the host read them. The expected
// pixels come from the source arrays here, and the output must have alpha exactly where the input
// kind has it.
TEST_F(CliTest, ReadsPngsOfEveryKindAsEightBitRgbOrRgba) {
    constexpr int kWidth = 3;
    constexpr int kHeight = 2;
    const std::vector<uint8_t> greys{0, 40, 90, 160, 220, 255};
    const std::vector<uint8_t> alphas{255, 0, 128, 17, 200, 255};
    const std::vector<std::array<uint8_t, 4>> palette{{255, 0, 0, 255}, {0, 128, 255, 128}, {10, 20, 30, 0}};
    const std::vector<uint8_t> indices{0, 1, 2, 2, 1, 0};
    // Eighteen values, three for each of the six pixels. 128 and 65407 lie close to where rounding
    // to 8 bits changes its result.
    const std::vector<uint16_t> deep{0,     257,   65535, 1000, 30000, 50000, 128,   65407, 40000,
                                     12345, 54321, 32767, 1,    2,     3,     65534, 65533, 65532};

    // One kind of PNG: what libpng is given to write it, and the RGBA values that pixel i must
    // come back with.
    struct Kind {
        const char* name;
        uint32_t format;
        const void* pixels;
        const void* colormap;
        bool alpha;
        // The functions refer to the arrays above by reference, so they may be called only while
        // those exist, as they do to the end of the test.
        std::function<std::array<int, 4>(int)> expected;
    };
    const std::vector<Kind> kinds{
        {"grey", PNG_FORMAT_GRAY, greys.data(), nullptr, false,
         [&](int i) {
             return std::array<int, 4>{greys[i], greys[i], greys[i], 255};
         }},
        {"grey with alpha", PNG_FORMAT_GA, nullptr, nullptr, true,
         [&](int i) {
             return std::array<int, 4>{greys[i], greys[i], greys[i], alphas[i]};
         }},
        {"palette with transparency", PNG_FORMAT_RGBA_COLORMAP, indices.data(), palette.data(), true,
         [&](int i) {
             const auto& entry = palette[indices[i]];
             return std::array<int, 4>{entry[0], entry[1], entry[2], entry[3]};
         }},
        {"16 bits", PNG_FORMAT_LINEAR_RGB, deep.data(), nullptr, false,
         [&](int i) {
             // Rounds to the nearest of 256 steps: 1000 x 255 / 65535 is 3.89 and gives 4, where
             // keeping only the high byte would give 3. 128 comes to 0.498 and gives 0, and 65407
             // comes to 254.502 and gives 255.
             auto reduce = [&](int c) { return static_cast<int>(std::lround(deep[i * 3 + c] * 255.0 / 65535.0)); };
             return std::array<int, 4>{reduce(0), reduce(1), reduce(2), 255};
         }},
    };
    // Grey and alpha in turn, as the two-channel format wants them: 0, 255, 40, 0 and so on. The
    // table above marks this kind with a null pointer because the array is filled only here.
    std::vector<uint8_t> greysWithAlpha;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        greysWithAlpha.insert(greysWithAlpha.end(), {greys[i], alphas[i]});
    }

    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Zeroed before use, as libpng requires of this structure; the write functions read fields
        // that are not set here.
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = kWidth;
        png.height = kHeight;
        png.format = kind.format;
        // Three entries for the palette kind and none for the others.
        png.colormap_entries = kind.colormap != nullptr ? static_cast<png_uint_32>(palette.size()) : 0;
        const void* pixels = kind.pixels != nullptr ? kind.pixels : greysWithAlpha.data();
        // The first 0 keeps 16-bit input at 16 bits in the file, without which the kind "16 bits"
        // would test nothing of its own. The second says that the rows follow each other without
        // gaps. The function returns 0 on failure.
        ASSERT_NE(png_image_write_to_file(&png, (folder_ / "in.png").c_str(), 0, pixels, 0, kind.colormap), 0)
            << png.message;
        // Intensity 0 gives the input, as the host read it.
        const HostResult result =
            Run({{"render", "EffectInvert", "-i", "in.png", "-o", "out.png", "-s", R"({"intensity": 0})"}});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        bool alpha = !kind.alpha;
        const Image output = ReadPng(folder_ / "out.png", &alpha);
        EXPECT_EQ(alpha, kind.alpha);
        Image expected{kWidth, kHeight, {}};
        for (int i = 0; i < kWidth * kHeight; ++i) {
            // Appends the four channels of pixel i in order, which fills the picture row by row.
            for (const int channel : kind.expected(i)) {
                expected.rgba.push_back(static_cast<uint8_t>(channel));
            }
        }
        EXPECT_TRUE(PixelsNear(output, expected, 0));
    }
}

// Sends seven frames through standard input and output and expects as many back, each inverted and
// in its place. A host that works on several frames at once could lose the last ones or mix up
// their order.
TEST_F(CliTest, RawFramesPipeThroughCompleteAndInOrder) {
    constexpr int kWidth = 4;
    constexpr int kHeight = 3;
    constexpr int kFrames = 7;  // more than are kept in flight
    std::vector<Image> frames;
    std::string stream;
    for (int i = 0; i < kFrames; ++i) {
        // Each frame has its own seed, so that a swapped pair is noticed.
        frames.push_back(Pattern(kWidth, kHeight, i));
        stream += Bytes(frames.back());
    }
    const std::string size = fmt::format("{}x{}", kWidth, kHeight);

    // Asking for more frames than come gives the frames that came.
    for (const int asked : {kFrames, kFrames + 3}) {
        // Asks for 7 and then for 10. Both times 7 x 48 = 336 bytes must come back, and running
        // out of input early is no error.
        SCOPED_TRACE(asked);
        const HostResult result =
            Run({{"render", "EffectInvert", "-i", "-", "-o", "-", "--size", size, "--frames", std::to_string(asked)},
                 stream});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Fatal, since FrameOf reads from fixed offsets below.
        ASSERT_EQ(result.out.size(), stream.size());
        for (int i = 0; i < kFrames; ++i) {
            EXPECT_TRUE(PixelsNear(FrameOf(result.out, i, kWidth, kHeight), Inverted(frames[i]), 0)) << "frame " << i;
        }
    }
}

// Without --frames the length of the stream decides how many frames are rendered, and --progress
// then holds for all of them in place of a run from 0 to 1.
TEST_F(CliTest, RawInputWithoutFramesRendersToItsEndAtTheGivenProgress) {
    constexpr int kWidth = 4;
    constexpr int kHeight = 3;
    constexpr int kFrames = 9;  // more than are kept in flight or read ahead
    // The three names are the clip's list of pictures, its raw stream and the one second picture,
    // in the order of the struct's members.
    const auto [a, stream, b] = CrossfadeInputs(kWidth, kHeight, kFrames);
    const std::string size = fmt::format("{}x{}", kWidth, kHeight);

    // Every frame of the stream, each at --progress, as a single frame would be.
    const HostResult mixed = Run(
        {{"render", "TransitionCrossfade", "-i", "-", "-i", "b.png", "-o", "-", "--size", size, "--progress", "0.25"},
         stream});
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    // No word about sizes here, because the output's is the input's; the crop further down must
    // mention it.
    EXPECT_EQ(mixed.err, "");
    ASSERT_EQ(mixed.out.size(), stream.size());
    for (int i = 0; i < kFrames; ++i) {
        // One step of tolerance for the rounding of the mix.
        EXPECT_TRUE(PixelsNear(FrameOf(mixed.out, i, kWidth, kHeight), MixPictures(a[i], b, 0.25), 1)) << "frame " << i;
    }

    // An effect that changes the size says the output's, which raw frames do not carry.
    const HostResult cropped = Run({{"render", "EffectCrop", "-i", "-", "-o", "-", "--size", size, "-s",
                                     R"({"cropX": 1, "cropY": 1, "width": 2, "height": 1})"},
                                    stream});
    ASSERT_EQ(cropped.exitCode, 0) << cropped.err;
    // Nine frames of 2x1 pixels at four bytes each, 72 bytes in all.
    EXPECT_EQ(cropped.out.size(), kFrames * 2 * 4U);
    EXPECT_EQ(cropped.err, "kelpin-host: The output frames are 2x1 (the input's are 4x3)\n");
}

// The reader takes a little of the output and goes away, as `head` does. That must count as a
// normal end with status 0 and no message, although a write to a pipe without a reader ordinarily
// ends a process by SIGPIPE.
TEST_F(CliTest, AClosedOutputPipeEndsTheRenderQuietly) {
    // More than the pipes hold, so that the host is still writing when its reader goes.
    constexpr int kSide = 64;
    std::string stream;
    // 200 frames of 64 x 64 x 4 = 16384 bytes make more than three megabytes.
    for (int i = 0; i < 200; ++i) {
        stream += Bytes(Pattern(kSide, kSide, i));
    }
    HostRun run{{"render", "EffectInvert", "-i", "-", "-o", "-", "--size", fmt::format("{}x{}", kSide, kSide),
                 "--frames", "200"},
                stream};
    // Far less than the first frame, so the reader leaves while nearly all of the output is still
    // to come.
    run.outputWanted = 1000;
    const HostResult result = Run(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // What did arrive must be right: the first 1000 bytes of frame 0.
    EXPECT_EQ(result.out, Bytes(Inverted(Pattern(kSide, kSide, 0))).substr(0, 1000));
}

// Interrupts a single very slow frame and expects the host to stop within two seconds, to report
// the signal in its status and message, and to leave the folder as it was. The second round has an
// earlier output in place, which must survive.
TEST_F(CliTest, AnInterruptEndsALongFrameAtOnceAndWritesNothing) {
    // Minutes of work in one frame; the interrupt comes while it renders.
    WritePng(folder_ / "big.png", Pattern(1920, 1080), true);
    const std::string settings = R"({"searchSize": 21, "patchSize": 9})";
    const std::string previous = "an earlier output";
    // The status follows the shell's custom of 128 plus the signal's number: 2 for SIGINT gives
    // 130, and 15 for SIGTERM gives 143.
    for (const auto& [signal, status, existing] : {std::tuple{SIGINT, 130, false}, std::tuple{SIGTERM, 143, true}}) {
        SCOPED_TRACE(strsignal(signal));
        if (existing) {
            WriteFile(folder_ / "out.rgba", previous);
        }
        // Taken after the earlier output is written, so that in the second round it is among the
        // names that must still be there.
        const auto before = folder_.Names();
        // Declared outside the callback, because the time is set inside it and read once the host
        // has ended.
        std::chrono::steady_clock::time_point sent;
        HostRun run{{"render", "EffectDenoiseNLM", "-i", "big.png", "-o", "out.rgba", "-s", settings}};
        run.whileRunning = [&](pid_t pid) {
            // The raw output's temporary file is made just before the first frame is submitted.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // The host works under a temporary name ending in .part, and its appearance tells that
            // the host has got past its start-up.
            auto pending = [&] {
                const auto names = folder_.Names();
                return std::any_of(names.begin(), names.end(),
                                   [](const auto& name) { return name.ends_with(".part"); });
            };
            // The deadline keeps the test from hanging if no temporary file ever comes; the signal
            // is sent even then, and the checks afterwards report what happened.
            while (!pending() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The file appears shortly before the work begins, so a short wait lets the signal
            // fall into the rendering itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sent = std::chrono::steady_clock::now();
            kill(pid, signal);
        };
        const HostResult result = Run(run);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_EQ(result.exitCode, status) << result.err;
        // Counts from the sending of the signal to the return of Run, so the host's clearing up is
        // included.
        EXPECT_LT(seconds, 2.0);
        EXPECT_EQ(result.err, "kelpin-host: Interrupted\n");
        // Also finds a .part file left behind.
        EXPECT_EQ(folder_.Names(), before) << "files appeared or went";
        if (existing) {
            EXPECT_EQ(ReadFile(folder_ / "out.rgba"), previous);
        }
    }
}

// Interrupts a clip of very many quick frames. The host must keep the finished frames, say how
// many they are, and leave neither half a frame nor a temporary file, both for a clip of PNG files
// and for one raw file.
TEST_F(CliTest, AnInterruptedClipKeepsItsFinishedFramesWholeAndNoTemporaryFile) {
    constexpr int kWidth = 320;
    constexpr int kHeight = 180;
    const Image input = Pattern(kWidth, kHeight);
    WritePng(folder_ / "a.png", input, true);
    // The same still picture feeds all frames, so one expected frame serves for the whole clip.
    const std::string expected = Bytes(Inverted(input));
    struct Case {
        const char* output;
        std::vector<int> signals;
    };
    // Signals the host is not told of by name, and a second one while the first is handled.
    const std::vector<Case> cases{{"clip.png", {SIGINT, SIGINT}},
                                  {"clip.png", {SIGQUIT}},
                                  {"clip.rgba", {SIGTERM, SIGTERM}},
                                  {"clip.rgba", {SIGUSR1}},
                                  {"clip.rgba", {SIGALRM}}};
    for (const auto& [output, signals] : cases) {
        SCOPED_TRACE(fmt::format("{}, {}", output, strsignal(signals.front())));
        const bool raw = std::string(output).ends_with(".rgba");
        // So many frames that the clip cannot be done before the signal arrives.
        HostRun run{{"render", "EffectInvert", "-i", "a.png", "-o", output, "--frames", "100000"}};
        run.whileRunning = [&](pid_t pid) {
            // A few frames written, to temporary files until the end.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            auto started = [&] {
                std::size_t bytes = 0;
                int files = 0;
                for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
                    if (entry.path().filename().string().ends_with(".part")) {
                        // The overload with an error code does not throw if the file goes away
                        // between the listing and this call, which can happen while the host is at
                        // work.
                        std::error_code error;
                        bytes += std::filesystem::file_size(entry.path(), error);
                        ++files;
                    }
                }
                // A raw clip is one growing file, so its bytes are counted: three frames are 3 x
                // 230400 = 691200 bytes. A PNG clip has a file for each frame, so there the files
                // are counted.
                return raw ? bytes >= 3 * expected.size() : files >= 3;
            };
            while (!started() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Sent one right after the other, so that a second signal meets the host while it
            // deals with the first.
            for (const int signal : signals) {
                kill(pid, signal);
            }
        };
        const HostResult result = Run(run);
        // The first signal decides the status even where a second follows.
        EXPECT_EQ(result.exitCode, 128 + signals.front()) << result.err;
        std::smatch said;
        // Fatal, since the number is read from the match. The pattern covers the whole message, so
        // a second line would fail as well.
        ASSERT_TRUE(std::regex_match(result.err, said,
                                     std::regex("kelpin-host: Interrupted; kept the ([0-9]+) finished frames\n")))
            << result.err;
        const int kept = std::stoi(said[1]);
        // One less than the three waited for, as the newest of those may still be unfinished when
        // the signal comes.
        EXPECT_GE(kept, 2);
        // Collects the names that should be in the folder, to be compared with those that are.
        std::vector<std::string> names{"a.png"};
        if (raw) {
            names.emplace_back(output);
            const std::string clip = ReadFile(folder_ / output);
            // The size must be a whole number of frames, and the very number that the message
            // gave.
            ASSERT_EQ(clip.size(), kept * expected.size());
            for (int i = 0; i < kept; ++i) {
                EXPECT_EQ(clip.substr(i * expected.size(), expected.size()), expected) << "frame " << i;
            }
        } else {
            for (int i = 0; i < kept; ++i) {
                // Five digits, as the last of 100000 frames would be number 99999. The kept frames
                // must be the first ones, without a gap.
                names.push_back(fmt::format("clip-{:05}.png", i));
                EXPECT_TRUE(PixelsNear(ReadPng(folder_ / names.back()), Inverted(input), 0)) << names.back();
            }
        }
        // The comparison goes place by place, so the expected names have to be in sorted order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(folder_.Names(), names);
        // Clears the output away but keeps the input, so that the next case starts with a.png
        // alone; old clips would otherwise be found among its names.
        for (const auto& name : folder_.Names()) {
            if (name != "a.png") {
                std::filesystem::remove(folder_ / name);
            }
        }
    }
}

// A program started with a signal ignored, as under nohup, must not take that signal up again by
// installing a handler of its own.
TEST_F(CliTest, ASignalIgnoredFromTheStartStaysIgnored) {
    WritePng(folder_ / "a.png", Pattern(320, 180), true);
    HostRun run{{"render", "EffectInvert", "-i", "a.png", "-o", "clip.rgba", "--frames", "40"}};
    // Set in the child before the host starts, so that the host finds SIGHUP already ignored.
    run.ignoredSignals = {SIGHUP};
    run.whileRunning = [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto started = [&] {
            const auto names = folder_.Names();
            return std::any_of(names.begin(), names.end(), [](const auto& name) { return name.ends_with(".part"); });
        };
        while (!started() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Sent while the clip is being written, when a host that listened to it would stop early.
        kill(pid, SIGHUP);
    };
    const HostResult result = Run(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // All 40 frames are there, so the signal has not cut the clip short.
    EXPECT_EQ(ReadFile(folder_ / "clip.rgba").size(), 40U * 320 * 180 * 4);
}

// Goes through outputs that the usual way, a temporary file renamed at the end, does not suit: a
// FIFO, names at the limit of length, a folder in the way and a terminal.
TEST_F(CliTest, OutputsThatAreNoPlainFileAreWrittenOrRefusedAsTheyNeed) {
    const Image input = Pattern(5, 3);
    WritePng(folder_ / "a.png", input, true);
    const std::string frame = Bytes(Inverted(input));

    // A FIFO is written into, not replaced by a file its reader never sees. The frames fit in its
    // buffer, so that they can be read once the host is done.
    ASSERT_EQ(mkfifo((folder_ / "fifo.rgba").c_str(), 0600), 0);
    // Opened before the host runs, because opening a FIFO for writing waits until it has a reader.
    // O_NONBLOCK lets this side open at once although there is no writer yet.
    const int reader = open((folder_ / "fifo.rgba").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const HostResult fifo = Run({{"render", "EffectInvert", "-i", "a.png", "-o", "fifo.rgba", "--frames", "2"}});
    std::string piped(1024, '\0');
    // A failed read gives -1, which the maximum turns into an empty string, so that the comparison
    // below fails plainly instead of a huge size being asked for. The buffer of 1024 bytes holds
    // more than the two frames of 60 bytes each, so surplus output would show.
    piped.resize(static_cast<std::size_t>(std::max<ssize_t>(0, read(reader, piped.data(), piped.size()))));
    close(reader);
    EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
    EXPECT_EQ(piped, frame + frame);
    // Still a FIFO: the host has not put an ordinary file in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(folder_ / "fifo.rgba"));
    std::filesystem::remove(folder_ / "fifo.rgba");

    // The longest names a folder takes, though the temporary file's name holds more.
    for (const std::string& output : {std::string(250, 'n') + ".rgba", std::string(251, 'p') + ".png"}) {
        const HostResult result = Run({{"render", "EffectInvert", "-i", "a.png", "-o", output}});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(std::filesystem::exists(folder_ / output)) << output.size();
        std::filesystem::remove(folder_ / output);
    }

    // A folder in the place of a frame of a clip stops it before its first frame.
    std::filesystem::create_directories(folder_ / "clip" / "c-0003.png");
    const HostResult blocked = Run({{"render", "EffectInvert", "-i", "a.png", "-o", "clip/c.png", "--frames", "6"}});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.err, "kelpin-host: Cannot write clip/c-0003.png: it is a folder\n");
    // Not even frames 0 to 2, which had nothing in their way, may have been written.
    EXPECT_EQ(NamesIn(folder_ / "clip"), std::vector<std::string>{"c-0003.png"});

    // Raw frames are not poured into a terminal.
    HostRun terminal{{"render", "EffectInvert", "-i", "a.png", "-o", "-"}};
    // Gives the host a terminal as its standard output in place of the pipe.
    terminal.terminalOutput = true;
    const HostResult refused = Run(terminal);
    // Status 2 stands for wrong usage throughout these tests, and 1 for a run that failed.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              "kelpin-host: The standard output is a terminal, which raw frames would flood: redirect it to a file "
              "or a pipe, or give -o a file name\n");
    EXPECT_EQ(refused.out, "");
}

// With --frames and no --progress, the clip spreads the progress evenly from 0 to 1, and each
// frame mixes its own first picture with the one second picture.
TEST_F(CliTest, TransitionClipRunsFromTheFirstPictureToTheSecond) {
    constexpr int kWidth = 5;
    constexpr int kHeight = 4;
    constexpr int kFrames = 5;
    // Opaque, so that the crossfade is a plain mix; a new A every frame, one B for all.
    const auto [a, stream, b] = CrossfadeInputs(kWidth, kHeight, kFrames);
    const HostResult result =
        Run({{"render", "TransitionCrossfade", "-i", "-", "-i", "b.png", "-o", "clip.rgba", "--size",
              fmt::format("{}x{}", kWidth, kHeight), "--frames", std::to_string(kFrames), "--fps", "30"},
             stream});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string clip = ReadFile(folder_ / "clip.rgba");
    ASSERT_EQ(clip.size(), stream.size());
    for (int i = 0; i < kFrames; ++i) {
        // Divided by the number of frames less one, so that the ends are met exactly: five frames
        // stand at 0, 0.25, 0.5, 0.75 and 1.
        const double progress = static_cast<double>(i) / (kFrames - 1);
        // The first and last frames show one picture alone and must match exactly; those between
        // may be one step off through rounding.
        EXPECT_TRUE(PixelsNear(FrameOf(clip, i, kWidth, kHeight), MixPictures(a[i], b, progress),
                               i == 0 || i == kFrames - 1 ? 0 : 1))
            << "frame " << i;
    }
}

// Builds the whole gallery once and checks it in four ways: the page names all registrations and
// its pictures decode, each registration visibly does something, the printed commands make the
// pictures above them, and the two drawn inputs are fit to reveal a flip.
TEST_F(CliTest, GalleryRendersEveryRegistrationFromItsOwnPictures) {
    const HostResult result = Run({{"gallery", "gallery"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // It ends by saying where the page is.
    EXPECT_EQ(result.out,
              fmt::format("The gallery of {} registrations: {}\n", TheModule().GetRegistry().Registrations().size(),
                          (folder_ / "gallery" / "index.html").string()));
    const std::string index = ReadFile(folder_ / "gallery" / "index.html");
    for (const auto& registration : TheModule().GetRegistry().Registrations()) {
        EXPECT_NE(index.find(registration.classId), std::string::npos) << registration.classId;
    }
    std::size_t pictures = 0;
    // Walks through all src attributes of the page. The text searched for is five characters long,
    // so the file name starts at `at` + 5 and runs to the next quote.
    for (std::size_t at = index.find("src=\""); at != std::string::npos; at = index.find("src=\"", at + 1)) {
        const std::string file = index.substr(at + 5, index.find('"', at + 5) - at - 5);
        // Effects that crop, turn or resize give other sizes; every picture must still decode.
        const Image picture = ReadPng(folder_ / "gallery" / file);
        EXPECT_GT(picture.width * picture.height, 0) << file;
        ++pictures;
    }
    EXPECT_GE(pictures, TheModule().GetRegistry().Registrations().size() + 2);

    // Under each name its settings class's own line; each picture links to itself at full size
    // and loads once it comes into view; and each registration shows itself at work: a picture of
    // it differs visibly from the input it was made from (the effects that change nothing on a
    // still, opaque picture get one with transparent sides, or the last frame of a pan), and a
    // two-input one's from B as well. A transition may show either picture at some moment.
    const Image inputA = ReadPng(folder_ / "gallery" / "input-a.png");
    const Image inputB = ReadPng(folder_ / "gallery" / "input-b.png");
    const Image pillarbox = ReadPng(folder_ / "gallery" / "pillarbox.png");
    Image panEnd{inputA.width, inputA.height, {}};
    {
        const std::string pan = ReadFile(folder_ / "gallery" / "pan.rgba");
        // Makes sure that the pan has frames of the same size as input A, since the last frame is
        // cut out below by that size.
        ASSERT_EQ(pan.size() % inputA.rgba.size(), 0U);
        // The last frame is the tail of the file, as long as one picture.
        panEnd.rgba.assign(pan.end() - static_cast<std::ptrdiff_t>(inputA.rgba.size()), pan.end());
    }
    EXPECT_NE(index.find("<p class=\"summary\">Inverts red, green and blue"), std::string::npos);
    // Those whose command gives another picture each time say so.
    const std::set<std::string> random{"EffectAddNoize",   "EffectDiffuse",    "EffectRetroArtefacts",
                                       "TransitionMatrix", "TransitionMosaic", "TransitionPixels",
                                       "TransitionShatter"};
    for (const auto& registration : TheModule().GetRegistry().Registrations()) {
        const std::string& id = registration.classId;
        // The closing quote and bracket are part of the search, so an id that begins another one
        // does not find the wrong section.
        const std::size_t begin = index.find("<section id=\"" + id + "\">");
        ASSERT_NE(begin, std::string::npos) << id;
        const std::string section = index.substr(begin, index.find("</section>", begin) - begin);
        EXPECT_NE(section.find("<p class=\"summary\">"), std::string::npos) << id << " has no line under its name";
        // Checks both ways: a registration in the list must carry the remark, and one outside it
        // must not.
        EXPECT_EQ(section.find("another picture each time") != std::string::npos, random.contains(id)) << id;
        // Set as soon as one picture of the section differs enough; the others may look like an
        // input.
        bool shows = false;
        for (std::size_t at = section.find("<img src=\""); at != std::string::npos;
             at = section.find("<img src=\"", at + 1)) {
            // Ten is the length of the text searched for, up to and including the opening quote.
            const std::string file = section.substr(at + 10, section.find('"', at + 10) - at - 10);
            EXPECT_TRUE(section.find("<a href=\"" + file + "\"><img src=\"" + file + "\"") != std::string::npos &&
                        section.find("loading=\"lazy\"", at) < section.find('>', at))
                << file;
            // The first command behind the picture is the one that belongs to it.
            const std::size_t code = section.find("<code>", at);
            const std::string command = TextOf(section.substr(code, section.find("</code>", code) - code));
            // Reads from the command which input the picture was made from. The default is input
            // A, also for a command with two inputs.
            const Image* from = command.find("-i pillarbox.png") != std::string::npos ? &pillarbox
                                : command.find("-i pan.rgba") != std::string::npos    ? &panEnd
                                                                                      : &inputA;
            const Image picture = ReadPng(folder_ / "gallery" / file);
            // Differences of up to 6 steps do not count as a visible change.
            constexpr int kVisible = 6;
            const auto differs = [&](const Image& input) {
                // Sizes are compared first: a picture of another size has changed in any case, and
                // only equal sizes go on to the comparison of pixels.
                return picture.width != input.width || picture.height != input.height ||
                       !PixelsNear(picture, input, kVisible);
            };
            // For two inputs, one and the same picture must differ from both. Two pictures that
            // each show another input unchanged would not do.
            shows = shows || (differs(*from) && (registration.Kind() != Host::InputKind::TwoInput || differs(inputB)));
        }
        EXPECT_TRUE(shows) << id << "'s pictures show its inputs unchanged";
    }

    // The command under a picture, run by the shell in the gallery's folder, makes that picture:
    // an effect with example settings, a list of inputs, and transitions, whose command makes a
    // clip: one at a moment of its own, and the last moment of one that carries its blur from one
    // frame to the next.
    const std::pair<std::string, std::string> shots[] = {{"EffectCrop.png", "EffectCrop.png"},
                                                         {"EffectMaskedMix.png", "EffectMaskedMix.png"},
                                                         {"TransitionWipe-0001.png", "TransitionWipe.png"},
                                                         {"TransitionParallax-0003.png", "TransitionParallax.png"}};
    // `file` is the picture on the page, and `output` the name given to -o in its command. They
    // differ for a clip, where the host adds the number of the frame to the name.
    for (const auto& [file, output] : shots) {
        const std::size_t figure = index.find("<img src=\"" + file + "\"");
        ASSERT_NE(figure, std::string::npos) << file;
        // Six is the length of "<code>", so the command begins behind the tag.
        const std::size_t begin = index.find("<code>", figure) + 6;
        std::string command = TextOf(index.substr(begin, index.find("</code>", begin) - begin));
        // Fatal, as the next step replaces the end of the command by length and would otherwise
        // cut into something else.
        ASSERT_TRUE(command.ends_with(" -o " + output)) << command;
        // Another output name, so that the new picture does not write over the one it is to be
        // compared with.
        command.replace(command.size() - output.size(), output.size(), "again.png");
        const auto folder = folder_ / "gallery";
        ASSERT_EQ(std::system(fmt::format("cd '{}' && {} 2>&1", folder.string(), command).c_str()), 0) << command;
        // A clip numbers the new name as well: for "TransitionWipe-0001.png" the part from the
        // last hyphen on is taken, which gives "again-0001.png".
        const std::string made = file == output ? "again.png" : "again" + file.substr(file.rfind('-'));
        EXPECT_TRUE(PixelsNear(ReadPng(folder / made), ReadPng(folder / file), 0)) << command;
    }

    // The drawn pictures differ from each other and from their own mirror images.
    const Image a = ReadPng(folder_ / "gallery" / "input-a.png");
    const Image b = ReadPng(folder_ / "gallery" / "input-b.png");
    // Somewhere the two pictures must be more than 64 steps apart, a clear difference and no
    // matter of rounding.
    EXPECT_FALSE(PixelsNear(a, b, 64));
    for (const Image* picture : {&a, &b}) {
        Image flipped = *picture;
        Image mirrored = *picture;
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                const auto pixel = picture->At(x, y);
                // Row y goes to row height - 1 - y with its columns unchanged, which turns the
                // picture upside down.
                std::copy(pixel.begin(), pixel.end(),
                          flipped.rgba.begin() +
                              (static_cast<std::ptrdiff_t>(picture->height - 1 - y) * picture->width + x) * 4);
                // Column x goes to column width - 1 - x within the same row, which swaps left and
                // right.
                std::copy(pixel.begin(), pixel.end(),
                          mirrored.rgba.begin() +
                              (static_cast<std::ptrdiff_t>(y) * picture->width + picture->width - 1 - x) * 4);
            }
        }
        // If an input were equal to its own flip, an effect that turned it over by mistake could
        // not be told from a right one.
        EXPECT_FALSE(PixelsNear(*picture, flipped, 64));
        EXPECT_FALSE(PixelsNear(*picture, mirrored, 64));
    }
}

// Places a mistake on a known line of a shader and expects the driver's message to name that very
// line, so code that the host puts around the user's text must not shift the count.
TEST_F(CliTest, ShaderFormatCompileErrorsGiveTheLinesOfTheUsersText) {
    const std::string config = R"({"INPUTS": [{"NAME": "inputImage", "TYPE": "image"},
                                              {"NAME": "level", "TYPE": "float", "DEFAULT": 0.5}]})";
    // A shader without mistakes, which serves as the fragment part when the vertex part is the
    // broken one, and as the rest of the text behind a broken first line.
    const std::string fine = "void main() {\n    gl_FragColor = IMG_THIS_PIXEL(inputImage) * level;\n}\n";
    struct Case {
        const char* name;
        std::string fragment;
        std::string vertex;
        const char* line;
    };
    const std::vector<Case> cases{
        {"fragment, line 5",
         "void main() {\n    vec4 color = IMG_THIS_PIXEL(inputImage);\n    float a = level;\n\n"
         "    gl_FragColor = color * undeclared;\n}\n",
         "", "0:5("},
        {"fragment, line 1", "float first = undeclared;\n" + fine, "", "0:1("},
        {"vertex, line 2", fine, "void main() {\n    undeclared = 1.0;\n    isf_vertShaderInit();\n}\n", "0:2("},
    };
    for (const auto& shader : cases) {
        SCOPED_TRACE(shader.name);
        WritePng(folder_ / "a.png", Pattern(3, 2), true);
        // Built as a JSON object and dumped, so that the quotes and newlines of the shaders are
        // escaped properly. The description itself is a string that holds JSON.
        const Json settings{{"config", config}, {"pixelShader", shader.fragment}, {"vertexShader", shader.vertex}};
        WriteFile(folder_ / "isf.json", settings.dump());
        // --verbose shows the driver's log, whose lines name source 0 and the line.
        const HostResult result =
            Run({{"render", "EffectISF", "-i", "a.png", "-o", "out.png", "-s", "isf.json", "--verbose"}});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(shader.line), std::string::npos) << result.err;
        // The message must concern the misplaced name and not some other error on the same line.
        EXPECT_NE(result.err.find("undeclared"), std::string::npos) << result.err;
    }
}

/// A run that must fail with one line naming its cause, leaving `output` as it was.
struct FailureCase {
    // Shown in the trace when the case fails; it has no part in the run.
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> environment;
    int exitCode;
    // Needs to occur somewhere in the error output. Some cases give the full line with its
    // newline, others just the word that matters.
    std::string cause;
    std::string output;
    // False where the output cannot be there beforehand, such as a file in a folder that does not
    // exist; that case then runs only once.
    bool outputCanExist = true;
};

TEST_F(CliTest, FailuresSayWhyInOneLineAndLeaveNoOutput) {
    const Image picture = Pattern(5, 3);
    WritePng(folder_ / "a.png", picture, true);
    WritePng(folder_ / "small.png", Pattern(4, 3), true);
    WriteFile(folder_ / "corrupt.png", "this is no picture");
    // Sixty bytes hold the signature and the header chunk, 8 + 25 = 33 bytes, and break off after
    // that. The file thus starts as a proper PNG and fails only on its data.
    WriteFile(folder_ / "truncated.png", ReadFile(folder_ / "a.png").substr(0, 60));
    WriteFile(folder_ / "broken.json", "{\"intensity\": 0.5,");
    // 60 + 30 = 90 bytes of 5x3 frames: the first frame is whole and the second ends half way,
    // which the message calls frame 2, counting from 1.
    const std::string oneAndAHalfFrames = Bytes(picture) + Bytes(picture).substr(0, 30);

    using Args = std::vector<std::string>;
    const Args invert{"render", "EffectInvert", "-i", "a.png", "-o", "out.png"};
    // Takes the arguments by value, so that the shared `invert` list stays as it is for the next
    // case.
    auto with = [](Args args, const Args& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The entries give the name, arguments, standard input, extra environment, exit status,
    // expected text and output path. In the case with control characters, the quote with its
    // escapes takes 28 characters up to the zero, so 32 of the letters k fill it up to 60.
    const std::vector<FailureCase> cases{
        {"unknown effect",
         {"render", "NoSuchEffect", "-i", "a.png", "-o", "out.png"},
         "",
         {},
         1,
         "NoSuchEffect",
         "out.png"},
        {"misspelt effect",
         {"render", "effectinvert", "-i", "a.png", "-o", "out.png"},
         "",
         {},
         1,
         "No effect \"effectinvert\" is registered; did you mean EffectInvert?",
         "out.png"},
        {"effect short of its last word",
         {"render", "EffectVignete", "-i", "a.png", "-o", "out.png"},
         "",
         {},
         1,
         "did you mean EffectVignetteFilter?",
         "out.png"},
        {"malformed JSON", with(invert, {"-s", "{\"intensity\": "}), "", {}, 1, "JSON", "out.png"},
        {"malformed JSON file", with(invert, {"-s", "broken.json"}), "", {}, 1, "broken.json", "out.png"},
        {"unknown key", with(invert, {"-s", R"({"strength": 1})"}), "", {}, 1, "strength", "out.png"},
        {"value out of range", with(invert, {"-s", R"({"intensity": 2})"}), "", {}, 1, "intensity", "out.png"},
        {"missing PNG",
         {"render", "EffectInvert", "-i", "missing.png", "-o", "out.png"},
         "",
         {},
         1,
         "missing.png",
         "out.png"},
        {"corrupt PNG",
         {"render", "EffectInvert", "-i", "corrupt.png", "-o", "out.png"},
         "",
         {},
         1,
         "corrupt.png",
         "out.png"},
        {"truncated PNG",
         {"render", "EffectInvert", "-i", "truncated.png", "-o", "out.png"},
         "",
         {},
         1,
         "truncated.png",
         "out.png"},
        {"raw input ending inside a frame",
         {"render", "EffectInvert", "-i", "-", "-o", "out.rgba", "--size", "5x3", "--frames", "3"},
         oneAndAHalfFrames,
         {},
         1,
         "inside frame 2",
         "out.rgba"},
        {"raw input ending inside a frame of a PNG clip",
         {"render", "EffectInvert", "-i", "-", "-o", "clip.png", "--size", "5x3", "--frames", "3"},
         oneAndAHalfFrames,
         {},
         1,
         "inside frame 2",
         "clip-0000.png"},
        {"inputs of different sizes",
         {"render", "TransitionCrossfade", "-i", "a.png", "-i", "small.png", "-o", "out.png"},
         "",
         {},
         1,
         "size",
         "out.png"},
        {"size beyond the GL limit",
         {"render", "EffectInvert", "-i", "-", "-o", "out.rgba", "--size", "20000x10"},
         "",
         {},
         1,
         "limit",
         "out.rgba"},
        {"no GL context", invert, "", {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"}, 1, "OpenGL", "out.png"},
        {"output that cannot be written",
         {"render", "EffectInvert", "-i", "a.png", "-o", "no-such-folder/out.png"},
         "",
         {},
         1,
         "no-such-folder/out.png",
         "no-such-folder/out.png",
         false},
        {"wrong usage: no output", {"render", "EffectInvert", "-i", "a.png"}, "", {}, 2, "output", "out.png"},
        {"wrong usage: one input to a transition",
         {"render", "TransitionCrossfade", "-i", "a.png", "-o", "out.png"},
         "",
         {},
         2,
         "two inputs",
         "out.png"},
        {"wrong usage: progress not a number",
         with(invert, {"--progress", "nan"}),
         "",
         {},
         2,
         "kelpin-host: --progress: nan is not a number from 0 to 1\n",
         "out.png"},
        {"wrong usage: duration not a number", with(invert, {"--duration", "nan"}), "", {}, 2, "nan", "out.png"},
        {"wrong usage: duration of nothing",
         with(invert, {"--duration", "0"}),
         "",
         {},
         2,
         "kelpin-host: --duration: 0 is not a number above 0, up to 1000000000\n",
         "out.png"},
        {"wrong usage: frame rate not a number",
         with(invert, {"--frames", "2", "--fps", "nan"}),
         "",
         {},
         2,
         "--fps: nan",
         "out-0000.png"},
        {"a key holding control characters, and long",
         with(invert, {"-s", Json{{std::string("\x1b[31m\a\nkey") + '\0' + std::string(100000, 'k'), 1}}.dump()}),
         "",
         {},
         1,
         // Quoted as JSON and cut after 60 characters of the quote.
         R"(kelpin-host: EffectInvert has no setting "\u001b[31m\u0007\nkey\u0000)" + std::string(32, 'k') +
             "...; it has intensity\n",
         "out.png"},
        {"a number too large for any setting",
         with(invert, {"-s", R"({"intensity": 1e999})"}),
         "",
         {},
         1,
         "kelpin-host: The number 1e999 given for \"intensity\" is too large\n",
         "out.png"},
        {"a number too large deep in a setting",
         {"render", "EffectGIMPBalanceChroma", "-i", "a.png", "-o", "out.png", "-s", R"({"midtones": [0, -1e999, 0]})"},
         "",
         {},
         1,
         "kelpin-host: The number -1e999 given for \"midtones\" is too large\n",
         "out.png"},
        {"raw input holding no frame",
         {"render", "EffectInvert", "-i", "-", "-o", "out.rgba", "--size", "5x3"},
         "",
         {},
         1,
         "kelpin-host: The standard input holds no frame\n",
         "out.rgba"},
        {"wrong usage: a colour code that H.273 reserves",
         with(invert, {"--color-space", "256,1,1"}),
         "",
         {},
         2,
         "kelpin-host: --color-space: 256 is no primaries code of H.273, which has 1 to 2, 4 to 12 or 22\n",
         "out.png"},
        {"wrong usage: a colour transfer that H.273 reserves",
         with(invert, {"--color-space", "1,99,1"}),
         "",
         {},
         2,
         "--color-space: 99 is no transfer code of H.273, which has 1 to 2 or 4 to 18\n",
         "out.png"},
        {"wrong usage: a mistyped subcommand",
         {"rendr", "EffectInvert", "-i", "a.png", "-o", "out.png"},
         "",
         {},
         2,
         "kelpin-host: There is no subcommand \"rendr\"; did you mean render?\n",
         "out.png"},
        {"wrong usage: a word that is no subcommand",
         {"picture"},
         "",
         {},
         2,
         "kelpin-host: There is no subcommand \"picture\"; the subcommands are list, describe, render, gallery\n",
         "out.png"},
        {"wrong usage: a mistyped option",
         with(invert, {"--frame", "5"}),
         "",
         {},
         2,
         "kelpin-host: render has no option --frame; did you mean --frames?\n",
         "out-0000.png"},
        {"wrong usage: frames not a whole number",
         with(invert, {"--frames", "abc"}),
         "",
         {},
         2,
         "kelpin-host: --frames: abc is not a whole number from 1 to 16777216\n",
         "out-0000.png"},
        {"wrong usage: unknown output type",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.jpg"},
         "",
         {},
         2,
         "out.jpg",
         "out.jpg"},
    };

    const std::string previous = "an earlier output";
    for (const auto& failure : cases) {
        // First without and then with a file at the output's place: a failed run must neither
        // create the output nor damage one that was there.
        for (const bool existing : {false, true}) {
            if (existing && !failure.outputCanExist) {
                continue;
            }
            SCOPED_TRACE(fmt::format("{}{}", failure.name, existing ? ", over an existing output" : ""));
            const auto output = folder_ / failure.output;
            if (existing) {
                WriteFile(output, previous);
            }
            // Recorded after the earlier output is written and just before the run, so any change
            // in the names is the host's doing.
            const auto before = folder_.Names();
            const HostResult result = Run({failure.args, failure.input, failure.environment});
            EXPECT_EQ(result.exitCode, failure.exitCode) << result.err;
            EXPECT_NE(result.err.find(failure.cause), std::string::npos) << result.err;
            // A failed run must explain itself in exactly one line; for wrong usage, status 2, the
            // number of lines is left open.
            if (failure.exitCode == 1) {
                EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            }
            // Wider than a look at the output alone: temporary files and other frames of a clip
            // would show here too.
            EXPECT_EQ(folder_.Names(), before) << "files appeared or went";
            if (existing) {
                EXPECT_EQ(ReadFile(output), previous);
                // Taken away again, so that the next case does not find it in its folder.
                std::filesystem::remove(output);
            } else {
                EXPECT_FALSE(std::filesystem::exists(output));
            }
        }
    }
}

// PNG stores its numbers with the highest byte first: 5 becomes the bytes 0, 0, 0, 5. Each cast
// keeps the lowest eight bits of the shifted value.
std::string BigEndian(uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
}

/// A chunk of a PNG file: length, type, data and checksum.
std::string PngChunk(const std::string& type, const std::string& data) {
    // The checksum starts from all ones and is inverted at the end, as PNG prescribes. Chunks with
    // a right checksum make sure that a reader gets as far as the contents and does not stop at a
    // mere checksum error.
    uint32_t crc = 0xFFFFFFFFU;
    // The type is covered together with the data, but the length is not.
    for (const char byte : type + data) {
        // Through uint8_t, because a plain char above 127 may be negative and would then flip the
        // upper bits as well.
        crc ^= static_cast<uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // One bit at a time, lowest first: the value moves right, and the constant is mixed in
            // if the bit that fell out was set.
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
        }
    }
    // An empty chunk still takes twelve bytes: four each for length, type and checksum.
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data + BigEndian(~crc);
}

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

/// A PNG signature and header declaring `width` x `height` RGBA pixels, a few bytes of pixel data
/// and the end: 69 bytes that decode to nothing.
std::string ForgedPng(uint32_t width, uint32_t height) {
    // Two numbers of four bytes and five single bytes make the 13 that a PNG header holds. The
    // braces list single characters, so the zeros are kept.
    const std::string header = BigEndian(width) + BigEndian(height) + std::string{8, 6, 0, 0, 0};
    // A zlib stream of four zero bytes.
    const std::string pixels{'\x78', '\x9c', '\x63', '\x60', '\x60', '\x60',
                             '\x00', '\x00', '\x00', '\x04', '\x00', '\x01'};
    // The parts add up to the 69 bytes: 8 for the signature, 25 for the header, 24 for the data
    // and 12 for the end.
    return kPngSignature + PngChunk("IHDR", header) + PngChunk("IDAT", pixels) + PngChunk("IEND", "");
}

/// A 5x3 PNG's signature and header, then a text chunk of `type` whose length claims 2^31 - 1
/// bytes, of which the file holds 400.
std::string PngWithForgedText(const std::string& type) {
    const std::string header = BigEndian(5) + BigEndian(3) + std::string{8, 6, 0, 0, 0};
    // In both kinds the keyword ends with a zero byte. A compressed text has one more byte in
    // front of its data, the compression method, whose value 0 is the usual one; hence two zeros
    // there.
    const std::string text = "Comment" + std::string(type == "zTXt" ? 2 : 1, '\0') + std::string(400, 'x');
    // Neither a checksum nor an end chunk follows: the file stops in the middle of the text that
    // its length promises.
    return kPngSignature + PngChunk("IHDR", header) + BigEndian(0x7FFFFFFFU) + type + text;
}

// Gives the host files that are huge, endless, nested too deeply or not files at all. It must end
// by itself with either a picture or one short line, and within a bound on memory.
TEST_F(CliTest, HostileInputEndsInAResultOrOneLineSayingWhy) {
    WritePng(folder_ / "a.png", Pattern(5, 3), true);
    WritePng(folder_ / "b.png", Pattern(5, 3, 1), true);
    const std::string transitionShader = R"glsl(varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float prg;
void main() { gl_FragColor = mix(texture2D(tex0, TexCoord0), texture2D(tex1, TexCoord0), prg); }
)glsl";
    // The comment ends with a newline, so that it closes within the shader and the settings remain
    // valid. This is the one case below that must succeed.
    WriteFile(folder_ / "long-comment.json",
              Json{{"shader", transitionShader + "// " + std::string(30000, 'a') + "\n"}}.dump());
    // The brackets begin at byte 15, after `{"intensity": `. The object is the first level, so the
    // 64th bracket opens level 65 and stands at byte 14 + 64 = 78, the place that the message must
    // name.
    WriteFile(folder_ / "deep.json", R"({"intensity": )" + std::string(60000, '[') + std::string(60000, ']') + "}");
    WriteFile(folder_ / "long-string.json", R"({"intensity": ")" + std::string(1 << 20, 'x') + R"("})");
    // Decoded in full, 32768 x 32768 pixels of four bytes would take 4 GiB, declared by a file of
    // 69 bytes.
    WriteFile(folder_ / "forged.png", ForgedPng(32768, 32768));
    ASSERT_EQ(ReadFile(folder_ / "forged.png").size(), 69U);
    std::filesystem::create_directory(folder_ / "folder.png");
    std::filesystem::create_directory(folder_ / "folder.rgba");
    std::filesystem::create_directory(folder_ / "folder.json");
    // Pictures and settings that never end, or end only after gigabytes.
    for (const char* name : {"fifo.png", "fifo.json"}) {
        // No one ever writes to these. Opening one for reading in the ordinary way would wait
        // forever, so the host has to look at the kind of the file first.
        ASSERT_EQ(mkfifo((folder_ / name).c_str(), 0600), 0);
    }
    // The link has a harmless name and leads to a device that yields zeros without end, so the
    // host must judge the target and not the name.
    std::filesystem::create_symlink("/dev/zero", folder_ / "zero.png");
    std::filesystem::create_symlink("/dev/zero", folder_ / "zero.json");
    // The wide type comes first, as the shift would not fit in an int. The result, 6442450944, is
    // the number in the message expected for sparse.json.
    constexpr std::uintmax_t kSixGigabytes = std::uintmax_t{6} << 30;
    for (const char* name : {"sparse.png", "sparse.json"}) {
        WriteFile(folder_ / name, "");
        // Growing the file writes no data, and on file systems with sparse files it takes hardly
        // any space on the disk.
        std::filesystem::resize_file(folder_ / name, kSixGigabytes);
    }
    // White space only, which has to count as empty although the file has two bytes.
    WriteFile(folder_ / "empty.json", " \n");
    WriteFile(folder_ / "text.png", PngWithForgedText("tEXt"));
    WriteFile(folder_ / "ztxt.png", PngWithForgedText("zTXt"));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string cause;
    };
    // Several inputs occur twice, once as the picture given with -i and once as a picture named in
    // the settings, because both ways of reading must refuse them. The column 12 in the last case
    // is the place right behind the 11 characters of `{"INPUTS": `.
    const std::vector<Case> cases{
        {"a long comment after a template shader",
         {"render", "TransitionTemplateQon", "-i", "a.png", "-i", "b.png", "-o", "out.png", "-s", "long-comment.json"},
         0,
         ""},
        {"settings nested 60000 deep",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.png", "-s", "deep.json"},
         1,
         "deep.json is not valid JSON: parse error at byte 78: lists and objects nest more than 64 levels deep"},
        {"a refused string of a megabyte",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.png", "-s", "long-string.json"},
         1,
         "\"intensity\" accepts a number from 0 to 1, not \"xxxxxxxxxx"},
        {"a PNG header declaring 32768x32768 pixels",
         {"render", "EffectInvert", "-i", "forged.png", "-o", "out.png"},
         1,
         "forged.png is 32768x32768 pixels, beyond the GL limit of"},
        {"the same header as a picture in settings",
         {"render", "EffectTemplateQon", "-i", "a.png", "-o", "out.png", "-s", R"({"auxImage": "forged.png"})"},
         1,
         "forged.png\" is 32768x32768 pixels, beyond the GL limit of"},
        {"a folder given as a picture",
         {"render", "EffectInvert", "-i", "folder.png", "-o", "out.png"},
         1,
         "folder.png is a folder, not a PNG file"},
        {"a FIFO given as a picture",
         {"render", "EffectInvert", "-i", "fifo.png", "-o", "out.png"},
         1,
         "kelpin-host: fifo.png is a FIFO, not a PNG file\n"},
        {"a link to an endless device given as a picture",
         {"render", "EffectInvert", "-i", "zero.png", "-o", "out.png"},
         1,
         "kelpin-host: zero.png is a character device, not a PNG file\n"},
        {"six sparse gigabytes given as a picture",
         {"render", "EffectInvert", "-i", "sparse.png", "-o", "out.png"},
         1,
         "kelpin-host: sparse.png is not a PNG file\n"},
        {"a FIFO given as a picture in settings",
         {"render", "EffectTemplateQon", "-i", "a.png", "-o", "out.png", "-s", R"({"auxImage": "fifo.png"})"},
         1,
         "kelpin-host: The picture \"fifo.png\" is a FIFO, not a PNG file\n"},
        {"a link to an endless device as a picture in settings",
         {"render", "EffectBokehBlur", "-i", "a.png", "-o", "out.png", "-s", R"({"image": "zero.png"})"},
         1,
         "The picture \"zero.png\" is a character device, not a PNG file"},
        {"a text chunk claiming two gigabytes",
         {"render", "EffectInvert", "-i", "text.png", "-o", "out.png"},
         1,
         "text.png is a damaged PNG file: "},
        {"a compressed text chunk claiming two gigabytes",
         {"render", "EffectInvert", "-i", "ztxt.png", "-o", "out.png"},
         1,
         "ztxt.png is a damaged PNG file: "},
        {"the same chunk in a picture in settings",
         {"render", "EffectTemplateQon", "-i", "a.png", "-o", "out.png", "-s", R"({"auxImage": "text.png"})"},
         1,
         "The picture \"text.png\" is a damaged PNG file: "},
        {"a FIFO given as settings",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.png", "-s", "fifo.json"},
         1,
         "kelpin-host: fifo.json is a FIFO, not a settings file\n"},
        {"a folder given as settings",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.png", "-s", "folder.json"},
         1,
         "kelpin-host: folder.json is a folder, not a settings file\n"},
        {"a link to an endless device given as settings",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.png", "-s", "zero.json"},
         1,
         "kelpin-host: zero.json is a character device, not a settings file\n"},
        {"six sparse gigabytes given as settings",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.png", "-s", "sparse.json"},
         1,
         "kelpin-host: sparse.json holds 6442450944 bytes; a settings file may hold at most 16777216\n"},
        {"an empty settings file",
         {"render", "EffectInvert", "-i", "a.png", "-o", "out.png", "-s", "empty.json"},
         1,
         "kelpin-host: empty.json is empty; a settings file holds a JSON object such as {\"intensity\": 0.5}\n"},
        {"a folder given as raw frames",
         {"render", "EffectInvert", "-i", "folder.rgba", "-o", "out.png", "--size", "5x3"},
         1,
         "folder.rgba is a folder, not a file of raw frames"},
        {"a shader that does not compile",
         {"render", "EffectTemplateQon", "-i", "a.png", "-o", "out.png", "-s",
          R"({"shader": "void main() { gl_FragColor = undeclaredColour; }"})"},
         1,
         "the fragment shader does not compile: 0:"},
        {"a description whose input has no default",
         {"render", "EffectISF", "-i", "a.png", "-o", "out.png", "-s",
          R"({"config": "{\"INPUTS\": [{\"NAME\": \"level\", \"TYPE\": \"float\"}]}", "pixelShader": "void main() {}"})"},
         1,
         "kelpin-host: Error parsing JSON: DEFAULT_KEY for element with name: level not found\n"},
        {"a description without inputs",
         {"render", "EffectISF", "-i", "a.png", "-o", "out.png", "-s",
          R"({"config": "[1]", "pixelShader": "void main() {}"})"},
         1,
         "kelpin-host: Error parsing JSON: INPUT section not found!\n"},
        {"a description that is not JSON",
         {"render", "EffectISF", "-i", "a.png", "-o", "out.png", "-s",
          R"({"config": "{\"INPUTS\": ", "pixelShader": "void main() {}"})"},
         1,
         "kelpin-host: Error parsing JSON: parse error at line 1, column 12: syntax error while parsing value"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const HostResult result = Run({item.args});
        EXPECT_EQ(result.exitCode, item.exitCode) << result.err;
        EXPECT_NE(result.err.find(item.cause), std::string::npos) << result.err;
        // Keeps a message from repeating a large input: the string of a megabyte may be quoted
        // only in part.
        EXPECT_LT(result.err.size(), 300U) << result.err.substr(0, 300);
        // Nothing that a file claims makes the host take a gigabyte.
        EXPECT_LT(result.peakKilobytes, 1L << 20);
        if (item.exitCode != 0) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err.substr(0, 300);
        }
        // The picture must exist exactly when the run succeeded.
        EXPECT_EQ(std::filesystem::exists(folder_ / "out.png"), item.exitCode == 0);
        // Removed after each case, or the picture of the successful one would make the next case
        // fail. Removing a file that is not there is no error.
        std::filesystem::remove(folder_ / "out.png");
    }
}

}  // namespace
}  // namespace Kelpin::Test
