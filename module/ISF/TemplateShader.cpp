/*
 * Names a template shader by the hash of its text, tells from a token scan whether its pictures
 * may be sampled without filtering, and fills in its uniforms before a draw. The scan needs only
 * the text, while ApplyTemplateContract needs a program that the caller has already put in use.
 * The auxiliary picture stays on the GPU between frames in a TemplateAuxCache, which must be
 * initialised before its texture is read.
 */
#include "ISF/TemplateShader.h"

#include <string_view>
#include <vector>

#include <glog/logging.h>
#include <glm/glm.hpp>

#include "ISF/ISFOGLCache.h"
#include "framework/Errors.h"
#include "framework/ImageTexture.h"

namespace Kelpin::Ogl {
namespace {

// Compared exactly, so only -1 means that no intensity was set; 0 is sent to the shader like other
// values.
constexpr float kNoIntensity = -1;

/// A piece of shader text: a run of letters, digits and underscores, a run of white space, or
/// any other single character.
struct Token {
    enum class Kind { Word, Space, Mark };
    Kind kind;
    std::string_view text;
};

// Spelled-out ASCII ranges do not depend on the locale and accept negative char values; a byte of
// a UTF-8 letter becomes a Mark.
bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpaceCharacter(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// One pass over the text, in time and memory proportional to its length.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        Token::Kind kind = Token::Kind::Mark;
        if (IsWordCharacter(text[i])) {
            kind = Token::Kind::Word;
            while (i < text.size() && IsWordCharacter(text[i])) {
                ++i;
            }
        } else if (IsSpaceCharacter(text[i])) {
            kind = Token::Kind::Space;
            while (i < text.size() && IsSpaceCharacter(text[i])) {
                ++i;
            }
        } else {
            ++i;
        }
        tokens.push_back({kind, text.substr(start, i - start)});
    }
    return tokens;
}

}  // namespace

std::shared_ptr<const ShaderSources> MakeTemplateSources(const std::string& prefix, const std::string& text,
                                                         const std::string& sourceFile) {
    return std::make_shared<const ShaderSources>(ShaderSources::FromText(prefix + std::to_string(ISF::HashText(text)),
                                                                         VShader::Id::FullFrame, text, sourceFile));
}

bool ReadsOnlyWholeTexels(const std::string& text) {
    const std::vector<Token> tokens = Tokenize(text);
    const auto word = [&tokens](std::size_t i, std::string_view expected) {
        return i < tokens.size() && tokens[i].kind == Token::Kind::Word && tokens[i].text == expected;
    };
    const auto mark = [&tokens](std::size_t i, char expected) {
        return i < tokens.size() && tokens[i].kind == Token::Kind::Mark && tokens[i].text[0] == expected;
    };
    // The index of the next token that is not white space, from i on.
    const auto skipSpace = [&tokens](std::size_t i) {
        // One step is enough, as Tokenize makes a single token of white space of any length. An
        // index past the end comes back unchanged, and word and mark then answer false.
        return i < tokens.size() && tokens[i].kind == Token::Kind::Space ? i + 1 : i;
    };
    std::size_t lookups = 0;
    std::size_t wholeTexelLookups = 0;
    std::size_t declarations = 0;
    std::size_t varyings = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        // The scan does not expand macros, and a define could rename a look-up or the coordinate,
        // so the answer is then no.
        if (token.kind == Token::Kind::Mark && token.text[0] == '#') {
            const std::size_t next = skipSpace(i + 1);
            if (next < tokens.size() && tokens[next].kind == Token::Kind::Word &&
                tokens[next].text.starts_with("define")) {
                return false;
            }
            continue;
        }
        if (token.kind != Token::Kind::Word) {
            continue;
        }
        // The prefix alone counts, so texture2DLod, or a variable called textureMix, raises this
        // total without a match below and makes the answer false.
        if (token.text.starts_with("texture") || token.text.starts_with("shadow")) {
            ++lookups;
        }
        if (token.text == "texture2D") {
            std::size_t at = skipSpace(i + 1);
            if (mark(at, '(')) {
                at = skipSpace(at + 1);
                if (at < tokens.size() && tokens[at].kind == Token::Kind::Word) {
                    at = skipSpace(at + 1);
                    if (mark(at, ',')) {
                        at = skipSpace(at + 1);
                        // The closing bracket must come next: texture2D(tex0, TexCoord0) matches,
                        // while texture2D(tex0, TexCoord0 + d) or a call with a bias does not.
                        if (word(at, "TexCoord0") && mark(skipSpace(at + 1), ')')) {
                            ++wholeTexelLookups;
                        }
                    }
                }
            }
        }
        // A word before the name declares it, but for a returned value.
        if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Kind::Space && word(i + 2, "TexCoord0")) {
            declarations += token.text != "return" ? 1 : 0;
            // In "varying vec2 TexCoord0" the token varying stands two places before vec2. A
            // precision word between them, or "in" for varying, fails this test and so the whole
            // check.
            if (token.text == "vec2" && i >= 2 && tokens[i - 1].kind == Token::Kind::Space && word(i - 2, "varying")) {
                ++varyings;
            }
            // The name closes this pair and opens no other.
            i += 2;
        }
    }
    // A second declaration, such as a local vec2 TexCoord0, could hide the varying, hence exactly
    // one. Without look-ups 0 equals 0 and the declaration decides.
    return lookups == wholeTexelLookups && declarations == 1 && varyings == 1;
}

void TemplateAuxCache::Init(const Proc::ImagePtr& image) {
    // Compares the pointer, not the pixels, so a picture changed in place is not uploaded again.
    // Testing the texture too sends a null picture on a fresh cache on to the throw.
    if (image == source_ && texture_) {
        return;
    }
    if (!image || !image->IsValid()) {
        THROW_KELPIN_EXCEPTION("Provided aux image is not valid");
    }
    // The texture comes first: if the upload throws, both members still belong to the previous
    // picture.
    texture_ = MakeImageTexture(*image);
    source_ = image;
}

void ApplyTemplateContract(const ShaderProgram& program, const Texture& input, double time, double progress,
                           float intensity, const Proc::ImagePtr& auxImage, int auxUnit, OglCache* cache) {
    if (program.UniformExists("texSize")) {
        program.Uniform("texSize", glm::vec2(static_cast<float>(input.Width()), static_cast<float>(input.Height())));
    }
    if (program.UniformExists("pts")) {
        program.Uniform("pts", time);
    }
    if (program.UniformExists("prg")) {
        program.Uniform("prg", progress);
    }
    if (intensity != kNoIntensity) {
        if (program.UniformExists("intensity")) {
            program.Uniform("intensity", intensity);
        } else {
            LOG(WARNING) << "Can't set intensity due to attribute missing";
        }
    }
    // Four cases follow: picture and sampler, bind; picture only, warn and draw without it;
    // sampler only, throw before the draw; neither, nothing to do.
    const bool readsAux = program.UniformExists("auxTex");
    if (auxImage && readsAux) {
        auto& aux = GetCache<TemplateAuxCache>(cache);
        aux.Init(auxImage);
        program.Uniform("auxTex", auxUnit);
        aux.AuxTexture().Use(auxUnit);
        if (program.UniformExists("auxTexSize")) {
            program.Uniform("auxTexSize", glm::vec2(static_cast<float>(aux.AuxTexture().Width()),
                                                    static_cast<float>(aux.AuxTexture().Height())));
        }
    } else if (auxImage) {
        LOG(WARNING) << "Can't set aux image due to attribute missing";
    } else if (readsAux) {
        THROW_KELPIN_EXCEPTION_AS("There is no aux image required by shader", "Processing");
    }
}

}  // namespace Kelpin::Ogl
