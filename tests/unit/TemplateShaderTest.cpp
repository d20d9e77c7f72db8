// Which template programs may read their pictures with nearest filtering, without GL.
#include <gtest/gtest.h>

#include "ISF/TemplateShader.h"
#include "settings/isf/ISFSettings.h"

namespace Kelpin::Ogl {
namespace {

// The check works on the program's text alone. It answers true only when each look-up is a plain
// texture2D at TexCoord0, so whatever it cannot recognise has to come out as false.
TEST(TemplateShader, SamplesWholeTexelsOnlyWhereEveryLookUpIsAtTheProgramsPixel) {
    const std::string head = "varying vec2 TexCoord0;\nuniform sampler2D tex0;\nuniform sampler2D tex1;\n";
    struct Case {
        const char* what;
        std::string body;
        bool wholeTexels;
    };
    // The refusal is by spelling, not by value: TexCoord0.xy equals TexCoord0 and is still
    // refused. A use of TexCoord0 outside a look-up does no harm, as the returned coordinate
    // shows. Shadowed names and macros matter because the same word can then mean another
    // position.
    const Case cases[] = {
        {"both at the pixel",
         "void main() { gl_FragColor = mix(texture2D(tex0, TexCoord0), texture2D( tex1 , TexCoord0 ), 0.5); }", true},
        {"a moved coordinate", "void main() { gl_FragColor = texture2D(tex0, TexCoord0 + vec2(0.1)); }", false},
        {"another coordinate", "void main() { vec2 p = TexCoord0 * 0.5; gl_FragColor = texture2D(tex0, p); }", false},
        {"a component-wise coordinate", "void main() { gl_FragColor = texture2D(tex0, TexCoord0.xy); }", false},
        {"another look-up", "void main() { gl_FragColor = texture2DLod(tex0, TexCoord0, 0.0); }", false},
        {"a look-up in a function",
         "vec4 At(sampler2D s, vec2 p) { return texture2D(s, p); }\n"
         "void main() { gl_FragColor = At(tex0, TexCoord0); }",
         false},
        {"a shadowing local", "void main() { vec2 TexCoord0 = vec2(0.3); gl_FragColor = texture2D(tex0, TexCoord0); }",
         false},
        {"a shadowing parameter",
         "vec4 At(vec2 TexCoord0) { return texture2D(tex0, TexCoord0); }\n"
         "void main() { gl_FragColor = At(TexCoord0 * 2.0); }",
         false},
        {"a returned coordinate",
         "vec2 Here() { return TexCoord0; }\n"
         "void main() { gl_FragColor = texture2D(tex0, TexCoord0) * Here().x; }",
         true},
        {"a macro", "#define AT(s) texture2D(s, TexCoord0 * 0.5)\nvoid main() { gl_FragColor = AT(tex0); }", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadsOnlyWholeTexels(head + c.body), c.wholeTexels) << c.what;
    }
    // gl_FragCoord counts in pixels and not from 0 to 1, and this text declares no TexCoord0 to
    // compare with.
    EXPECT_FALSE(
        ReadsOnlyWholeTexels("uniform sampler2D tex0;\nvoid main() { gl_FragColor = texture2D(tex0, "
                             "gl_FragCoord.xy); }"))
        << "no varying";
    EXPECT_TRUE(ReadsOnlyWholeTexels(Proc::SettingsTransitionTemplateQon().shader)) << "the default program";
    // Long runs of one kind of character are read in one pass, whatever their length.
    for (const char filler : {'a', '7', ' '}) {
        // The body is the accepted first case, so the trailing comment must not change the answer.
        // A matcher that called itself for each of the 300000 characters could run out of stack.
        EXPECT_TRUE(ReadsOnlyWholeTexels(head + cases[0].body + "\n// " + std::string(300000, filler) + "\n"))
            << "a long run of '" << filler << "'";
    }
}

}  // namespace
}  // namespace Kelpin::Ogl
