// The shader-format reader's element map and the text it generates, without GL.
#include <any>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "ISF/ISFParser.h"
#include "foundation/Exception.h"

namespace Kelpin::Ogl::ISF {
namespace {

// Runs the two steps in the order the parser needs: first the elements from the configuration,
// then the builtins that the text uses. The map is returned by value, so it outlives the local
// parser. Exceptions pass through, which Failure below relies on.
ElementMap Parse(const std::string& config, const std::string& fragment = "void main() {}") {
    ISFParser parser(config, "", fragment);
    parser.AddParamsFromISF();
    parser.AddUsedBuiltins();
    return parser.elements;
}

// std::any_cast throws when the stored type differs, so each line checks the type of the element
// as well as its value. The text entry among the inputs must be skipped without a failure.
TEST(ISFParser, ReadsDefaultsAsTheFormatsReadersDo) {
    const ElementMap map = Parse(R"({"INPUTS": [
        {"NAME": "on", "TYPE": "bool", "DEFAULT": 2}, {"NAME": "off", "TYPE": "bool", "DEFAULT": 0.5},
        {"NAME": "up", "TYPE": "long", "DEFAULT": 3.9}, {"NAME": "down", "TYPE": "long", "DEFAULT": -3.9},
        {"NAME": "level", "TYPE": "float", "DEFAULT": 5, "MIN": 0, "MAX": 1},
        {"NAME": "rgb", "TYPE": "color", "DEFAULT": [1, 0, 0]}, {"NAME": "long", "TYPE": "color", "DEFAULT": [1, 0, 0, 1, 0.5]},
        {"NAME": "where", "TYPE": "point2D", "DEFAULT": [1, 2, 3]}, {"NAME": "click", "TYPE": "event"},
        {"NAME": "sound", "TYPE": "audio"}, "not an object",
        {"NAME": "up", "TYPE": "long", "DEFAULT": 7}]})");
    EXPECT_TRUE(std::any_cast<bool>(map.at("on")));
    // A bool's number is cut to an integer before it is tested: 0.5 becomes 0 and so false, while
    // 2 is true.
    EXPECT_FALSE(std::any_cast<bool>(map.at("off")));
    // Fractions are cut towards zero, 3.9 to 3 and -3.9 to -3. This also shows that the later
    // input named "up", with default 7, doesn't replace the first.
    EXPECT_EQ(std::any_cast<int>(map.at("up")), 3);
    EXPECT_EQ(std::any_cast<int>(map.at("down")), -3);
    // MIN and MAX don't limit the default: 5 is kept although MAX is 1.
    EXPECT_EQ(std::any_cast<float>(map.at("level")), 5);
    // A colour of three numbers is accepted and its missing alpha stays 0, not 1.
    EXPECT_EQ(std::any_cast<glm::vec4>(map.at("rgb")), glm::vec4(1, 0, 0, 0));
    // Too many numbers aren't cut to fit. Five for a colour, or three for a point, discard the
    // whole default and leave zeros.
    EXPECT_EQ(std::any_cast<glm::vec4>(map.at("long")), glm::vec4(0));
    EXPECT_EQ(std::any_cast<glm::vec2>(map.at("where")), glm::vec2(0));
    // An event needs no DEFAULT and starts out false, whereas a point2D without one is refused in
    // the last test.
    EXPECT_FALSE(std::any_cast<bool>(map.at("click")));
    EXPECT_FALSE(map.contains("sound"));
}

// An element dropped for its repeated name still uses up its number, so the indices follow the
// position in the configuration and may have gaps.
TEST(ISFParser, NumbersImagesAndPassesInDeclarationOrderWhereTheFirstOfANameWins) {
    const ElementMap map = Parse(R"({"INPUTS": [{"NAME": "a", "TYPE": "image"}, {"NAME": "a", "TYPE": "image"},
                                                {"NAME": "b", "TYPE": "image"}, {"NAME": "shared", "TYPE": "long", "DEFAULT": 1}],
        "PASSES": [{"TARGET": "shared"}, {}, {"PERSISTENT": false}, {"TARGET": "last", "PERSISTENT": false}]})");
    const auto images = ISFParser::GetImages(map);
    ASSERT_EQ(images.size(), 2U);
    EXPECT_EQ(images[1].first, "b");
    // The second "a" is dropped but takes number 1, which leaves 2 for "b".
    EXPECT_EQ(images[1].second.index, 2U);
    const auto passes = ISFParser::GetPasses(map);
    // Of four passes two remain. "shared" loses to the long input of that name, and the third
    // pass, which has no TARGET, loses to the second because both have the empty name.
    ASSERT_EQ(passes.size(), 2U);
    EXPECT_EQ(passes[0].first, "");
    EXPECT_EQ(passes[0].second.index, 1);
    // A pass that doesn't mention PERSISTENT counts as persistent. The value is true here although
    // the dropped third pass said false.
    EXPECT_TRUE(passes[0].second.persistent);
    EXPECT_EQ(passes[1].first, "last");
    EXPECT_EQ(passes[1].second.index, 3);
    EXPECT_FALSE(passes[1].second.persistent);
}

// If $size were replaced first, $sizeX would turn into the value 2 followed by a stray X. Taking
// the longest name first prevents that.
TEST(ISFParser, SizeVariablesAreReplacedLongestNameFirst) {
    const ElementMap map = Parse(R"({"INPUTS": [{"NAME": "size", "TYPE": "long", "DEFAULT": 2},
                                                {"NAME": "sizeX", "TYPE": "float", "DEFAULT": 3}],
        "PASSES": [{"TARGET": "t", "WIDTH": "$WIDTH/$size", "HEIGHT": "$sizeX*$HEIGHT+$other"}, {"WIDTH": "$WIDTH"}]})");
    const auto passes = ISFParser::GetPasses(map);
    // Each replacement brings a space on either side, which keeps it apart from the text around
    // it. The long input appears as 2.
    EXPECT_EQ(passes[0].second.width, " RENDERSIZE.x / 2 ");
    // A float is written with six decimals, and $other, which names no input, stays in the text as
    // it was.
    EXPECT_EQ(passes[0].second.height, " 3.000000 * RENDERSIZE.y +$other");
    // The size of a pass without TARGET isn't rewritten, so its variable is still there.
    EXPECT_EQ(passes[1].second.width, "$WIDTH");
}

TEST(ISFParser, RewritesTheFormatsWordsAndDeclaresWhatTheTextUses) {
    ISFParser parser(
        R"({"INPUTS": [{"NAME": "image", "TYPE": "image"}], "PASSES": [{"TARGET": "first"}, {"TARGET": "second"}]})",
        "void main() { vv_vertShaderInit(); }",
        "void main() { gl_FragColor = IMG_THIS_PIXEL(image) + IMG_THIS_NORM_PIXEL(first) * gl_FragCoord.x; }");
    parser.AddParamsFromISF();
    parser.AddUsedBuiltins();
    const std::string fragment = parser.GetFragmentText();
    // rfind with position 0 can match only at the start, so this means "begins with". The pass
    // samplers stand before the rest of the text, the last declared pass first.
    EXPECT_EQ(fragment.rfind("uniform sampler2D second;\nuniform sampler2D first;\n", 0), 0U) << fragment;
    for (const char* expected :
         {"uniform sampler2D image;", "uniform vec2 RENDERSIZE;", "varying vec2 TexCoord0; \n",
          "_SAMPLER2D_BY_PIXEL(image, TexCoord0.xy * RENDERSIZE.xy)", "texture2D(first, TexCoord0.xy)",
          "_GL_FRAG_COORD().x", "vec2 _GL_FRAG_COORD(){ return TexCoord0.xy * RENDERSIZE.xy; }"}) {
        // These pieces may stand anywhere in the text. The image is read by pixel position and the
        // pass by normalised coordinate, each through TexCoord0, and gl_FragCoord becomes a call
        // to a function that the text also defines.
        EXPECT_NE(fragment.find(expected), std::string::npos) << expected << " in\n" << fragment;
    }
    const std::string vertex = parser.GetVertexText();
    EXPECT_EQ(vertex.rfind("attribute vec4 vbo_xy_uv;\nvarying vec2 TexCoord0; \n", 0), 0U) << vertex;
    // The vv_ spelling of the initialiser is rewritten to the isf_ one, so shaders that use either
    // name end up calling the same function.
    EXPECT_NE(vertex.find("void main() { isf_vertShaderInit(); }"), std::string::npos) << vertex;
}

// Turns the outcome into text that can be searched. A configuration that parses after all gives
// "no failure", which contains none of the expected messages, so the expectation fails with a
// readable reason.
std::string Failure(const std::string& config, const std::string& fragment = "void main() {}") {
    try {
        Parse(config, fragment);
    } catch (const std::exception& failure) {
        return DescribeException(failure);
    }
    return "no failure";
}

TEST(ISFParser, RefusesWhatItCannotReadWithItsMessages) {
    // Messages are matched as parts of the full description, so text added around them does no
    // harm. The cases also separate a missing INPUTS, which is an error, from an empty one, which
    // is accepted.
    for (const auto& [config, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"INPUTS": []} // comment)", "parse_error"},
             {R"({"PASSES": []})", "INPUT section not found!"},
             {R"({"INPUTS": [{"NAME": "a"}]})", R"(TYPE_KEY for element not found: input 0 ("a") has no TYPE)"},
             {R"({"INPUTS": [{"NAME": "p", "TYPE": "point2D"}]})", "DEFAULT_KEY for element with name: p not found"},
             {R"({"INPUTS": [], "PASSES": [{"TARGET": "t", "WIDTH": 512}]})",
              R"(WIDTH of pass 0 ("t") must be a text such as "$WIDTH / 2", not 512)"},
             {R"({"INPUTS": [{"NAME": "f", "TYPE": "float", "DEFAULT": 1, "MAX": "2"}]})",
              "type must be number, but is string"},
             {R"({"INPUTS": [{"NAME": "c", "TYPE": "color", "DEFAULT": [1, "0"]}]})",
              "type must be number, but is string"},
         }) {
        const std::string failure = Failure(config);
        EXPECT_NE(failure.find(message), std::string::npos) << config << ": " << failure;
    }
    // The bracket after IMG_THIS_PIXEL is never closed. The configuration itself is valid, so the
    // failure comes from rewriting the text and carries the standard string class's own message.
    EXPECT_NE(Failure(R"({"INPUTS": []})", "void main() { gl_FragColor = IMG_THIS_PIXEL(image; }").find("basic_string"),
              std::string::npos);
}

}  // namespace
}  // namespace Kelpin::Ogl::ISF
