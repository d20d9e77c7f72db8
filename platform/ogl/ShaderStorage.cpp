/*
 * Compiles shader programs on demand and caches them by name, and points a frame buffer at the
 * textures a draw fills. MakeShader splits on whether the sources carry a holder: without one, a
 * program is found by name alone and stays as long as the storage; with one, it is matched by
 * holder, then by text. Entries of the second kind hold their holders weakly, turn idle once these
 * have expired, and are trimmed after a build or by ReleaseIdlePrograms. Surface remembers how
 * many targets its last draw had, so that a narrower draw detaches the rest.
 */
#include "ogl/ShaderStorage.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <fmt/format.h>

#include "ogl/Texture.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSources kCopy{"Builtin_Copy", VShader::Id::FullFrame, std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    gl_FragColor = texture2D(tex, TexCoord0);
}
)glsl"),
                          "ShaderStorage"};

// Colours are not premultiplied, so the sum is divided by the resulting alpha, and an alpha of 0
// keeps the lower colour instead of dividing by zero. An opaque source at extAlpha 0.5 over an
// opaque pixel has coverage 0.5, alpha 0.5 + 1 * 0.5 = 1, and the mean of both colours. Outside
// the source's 0 to 1 range the upper layer counts as transparent: a scaleoffset of (2, 2, -0.5,
// -0.5) shows the source between 0.25 and 0.75 of the frame.
const ShaderSources kOverlay{"Builtin_Overlay", VShader::Id::FullFrame, std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D texSrc;
uniform sampler2D texDst;
uniform vec4 scaleoffset;
uniform float extAlpha;

void main() {
    vec4 below = texture2D(texDst, TexCoord0);
    vec2 sourceCoord = TexCoord0 * scaleoffset.xy + scaleoffset.zw;
    bool inside = all(greaterThanEqual(sourceCoord, vec2(0.0))) && all(lessThanEqual(sourceCoord, vec2(1.0)));
    vec4 above = inside ? texture2D(texSrc, sourceCoord) : vec4(0.0);
    float coverage = clamp(above.a * extAlpha, 0.0, 1.0);
    float alpha = coverage + below.a * (1.0 - coverage);
    vec3 color = alpha > 0.0 ? (above.rgb * coverage + below.rgb * below.a * (1.0 - coverage)) / alpha : below.rgb;
    gl_FragColor = vec4(color, alpha);
}
)glsl"),
                             "ShaderStorage"};

// The amount comes as a flat value (see VShader::FullFrameWithFlat).
const ShaderSources kMix{"Builtin_Mix", VShader::FullFrameWithFlat("extAlpha", "amount"), std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
flat in float amount;

void main() {
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex0, TexCoord0), texture2D(tex1, TexCoord0), amount);
}
)glsl"),
                         "ShaderStorage"};

// Each output pixel averages the input pixels it covers; `amount` is the output size and
// `tile_av_size` the input pixels an output pixel covers in each direction.
const ShaderSources kAreaAverage{"Builtin_AreaAverage", VShader::Id::FullFrame, std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform vec2 amount;
uniform vec2 tile_av_size;
uniform vec2 rFrameSize;

const int kMaxTile = 64;

void main() {
    vec2 outputPixel = floor(TexCoord0 * amount);
    vec2 firstTexel = outputPixel * tile_av_size;
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int y = 0; y < kMaxTile; ++y) {
        if (float(y) >= tile_av_size.y) {
            break;
        }
        for (int x = 0; x < kMaxTile; ++x) {
            if (float(x) >= tile_av_size.x) {
                break;
            }
            sum += texture2D(tex0, (firstTexel + vec2(x, y) + 0.5) * rFrameSize);
            count += 1.0;
        }
    }
    gl_FragColor = sum / max(count, 1.0);
}
)glsl"),
                                 "ShaderStorage"};

const ShaderSources& BuiltinSources(BuiltinProgram program) {
    switch (program) {
        case BuiltinProgram::Copy:
            return kCopy;
        case BuiltinProgram::Overlay:
            return kOverlay;
        case BuiltinProgram::Mix:
            return kMix;
        case BuiltinProgram::MeshTexture:
            // A packed mesh has the full-frame quad's vertex layout, so the copy draws it.
            return kCopy;
        case BuiltinProgram::AreaAverage:
            return kAreaAverage;
    }
    // Reached by a number cast to the enum that matches none of its values.
    throw std::invalid_argument(fmt::format("No built-in program {}", static_cast<int>(program)));
}

}  // namespace

// glCreateFramebuffers makes the object itself, not just a name, so the glNamed calls work on it
// before it is ever bound.
Surface::Surface() {
    glCreateFramebuffers(1, &id_);
}

Surface::~Surface() {
    glDeleteFramebuffers(1, &id_);
}

void Surface::Attach(const Texture& texture) const {
    const Texture* const one[] = {&texture};
    Attach(one);
}

// The count is checked before any GL call, so a refused list leaves the earlier targets as they
// were. The viewport follows the first texture alone, which is why all must be of one size.
void Surface::Attach(std::span<const Texture* const> textures) const {
    if (textures.empty() || textures.size() > static_cast<std::size_t>(kMostTargets)) {
        throw std::invalid_argument(fmt::format("A draw has 1 to {} targets, not {}", kMostTargets, textures.size()));
    }
    const auto count = static_cast<int>(textures.size());
    for (int i = 0; i < count; ++i) {
        glNamedFramebufferTexture(id_, GL_COLOR_ATTACHMENT0 + i, textures[static_cast<std::size_t>(i)]->Id(), 0);
    }
    Target(count, *textures[0]);
}

// A layer count of 0, which a texture that is no array has, is refused here; such a texture goes
// through Attach.
void Surface::AttachLayers(const Texture& texture) const {
    const int count = texture.Layers();
    if (count < 1 || count > kMostTargets) {
        throw std::invalid_argument(
            fmt::format("A draw into layers has 1 to {} of them, not {}", kMostTargets, texture.Layers()));
    }
    for (int i = 0; i < count; ++i) {
        glNamedFramebufferTextureLayer(id_, GL_COLOR_ATTACHMENT0 + i, texture.Id(), 0, i);
    }
    Target(count, texture);
}

void Surface::Target(int count, const Texture& first) const {
    // Targets left attached from a wider draw would keep the frame buffer's sizes apart.
    for (int i = count; i < attached_; ++i) {
        glNamedFramebufferTexture(id_, GL_COLOR_ATTACHMENT0 + i, 0, 0);
    }
    // A new frame buffer already draws into attachment 0 alone, which matches the initial
    // attached_ of 1, so a first single draw skips this. Going from three targets to one detaches
    // attachments 1 and 2 above and then cuts the draw buffers to one.
    if (count != attached_) {
        std::array<GLenum, kMostTargets> buffers{};
        for (int i = 0; i < count; ++i) {
            buffers[static_cast<std::size_t>(i)] = GL_COLOR_ATTACHMENT0 + i;
        }
        glNamedFramebufferDrawBuffers(id_, count, buffers.data());
        attached_ = count;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, id_);
    glViewport(0, 0, first.Width(), first.Height());
}

ShaderStorage::ShaderStorage() : quad_(false), frameQuad_(true) {}

ShaderStorage::~ShaderStorage() = default;

// Programs without a holder are never idle, so trimming cannot touch them. Expiry is only looked
// up here; nothing runs at the moment the last copy of the sources goes.
bool ShaderStorage::Entry::Idle() const {
    return given && std::ranges::all_of(holders, [](const auto& holder) { return holder.expired(); });
}

ShaderProgram& ShaderStorage::MakeShader(const ShaderSources& sources) const {
    const bool given = sources.holder != nullptr;
    const auto named = programs_.find(sources.name);
    std::vector<Entry>* entries = named != programs_.end() ? &named->second : nullptr;
    if (!given) {
        if (entries != nullptr) {
            // The name alone decides here and the texts are not compared, so two sources without a
            // holder must not share a name unless they mean the same program. Given programs under
            // that name are passed over.
            if (const auto own = std::ranges::find(*entries, false, &Entry::given); own != entries->end()) {
                return *own->program;
            }
        }
        Entry entry;
        // The texts are made only on this path, so a function that generates a fragment text runs
        // for a build and not for a lookup.
        entry.program = std::make_unique<ShaderProgram>(sources.name, sources.VertexText(), sources.FragmentText(),
                                                        sources.extensions);
        ++builds_;
        return *programs_[sources.name].emplace_back(std::move(entry)).program;
    }
    // Every request with a holder advances this clock and stamps one entry with it, so no two
    // entries have the same lastUse.
    ++uses_;
    // Two pointers share an owner when neither orders before the other. This needs no lock and
    // also works on an expired weak pointer, whose control block still exists and so cannot be
    // mistaken for a newer one.
    const auto isCaller = [&sources](const std::weak_ptr<const ShaderSources::Holder>& holder) {
        return !holder.owner_before(sources.holder) && !sources.holder.owner_before(holder);
    };
    if (entries != nullptr) {
        for (Entry& entry : *entries) {
            if (entry.given && std::ranges::any_of(entry.holders, isCaller)) {
                entry.lastUse = uses_;
                return *entry.program;
            }
        }
    }
    // Other sources of these texts share the program; an equal name alone is no equal text.
    std::string vertexText = sources.VertexText();
    std::string fragmentText = sources.FragmentText();
    if (entries != nullptr) {
        for (Entry& entry : *entries) {
            if (entry.given && entry.fragmentText == fragmentText && entry.vertexText == vertexText) {
                // Dropping expired holders before adding the caller keeps the list from growing
                // when the same texts arrive again and again from new sources.
                std::erase_if(entry.holders, [](const auto& holder) { return holder.expired(); });
                entry.holders.emplace_back(sources.holder);
                entry.lastUse = uses_;
                return *entry.program;
            }
        }
    }
    Entry entry;
    // If this throws, nothing has been stored or counted yet, and the next request tries the build
    // again.
    entry.program = std::make_unique<ShaderProgram>(sources.name, vertexText, fragmentText);
    ++builds_;
    entry.given = true;
    entry.vertexText = std::move(vertexText);
    entry.fragmentText = std::move(fragmentText);
    entry.holders.emplace_back(sources.holder);
    entry.lastUse = uses_;
    // The reference is to the program behind the unique_ptr, so it stays good when the entry list
    // grows or entries are moved.
    ShaderProgram& program = *programs_[sources.name].emplace_back(std::move(entry)).program;
    // The new entry cannot be trimmed here, since the caller's sources still hold it.
    LimitIdlePrograms();
    return program;
}

std::size_t ShaderStorage::ProgramCount() const {
    std::size_t count = 0;
    for (const auto& [name, entries] : programs_) {
        count += entries.size();
    }
    return count;
}

std::size_t ShaderStorage::GivenProgramCount() const {
    std::size_t count = 0;
    for (const auto& [name, entries] : programs_) {
        count += static_cast<std::size_t>(std::ranges::count(entries, true, &Entry::given));
    }
    return count;
}

// Runs only after a build of given text, so more than kIdlePrograms may be idle in between.
void ShaderStorage::LimitIdlePrograms() const {
    std::vector<uint64_t> idleUses;
    for (const auto& [name, entries] : programs_) {
        for (const Entry& entry : entries) {
            if (entry.Idle()) {
                idleUses.push_back(entry.lastUse);
            }
        }
    }
    if (idleUses.size() <= kIdlePrograms) {
        return;
    }
    // Puts the oldest stamp worth keeping in its sorted place without sorting the rest. With 18
    // idle programs stamped 1 to 18 and 16 to keep, that is index 2, stamp 3: stamps 1 and 2 go
    // and 3 to 18 stay.
    std::ranges::nth_element(idleUses, idleUses.end() - kIdlePrograms);
    const uint64_t oldestKept = *(idleUses.end() - kIdlePrograms);
    EraseEntries([oldestKept](const Entry& entry) { return entry.Idle() && entry.lastUse < oldestKept; });
}

void ShaderStorage::EraseEntries(const std::function<bool(const Entry&)>& erase) const {
    for (auto named = programs_.begin(); named != programs_.end();) {
        std::erase_if(named->second, erase);
        // A name left without entries goes too, or HasShader would still report it. Erasing
        // returns the next position, so the loop must not advance again.
        named = named->second.empty() ? programs_.erase(named) : std::next(named);
    }
}

void ShaderStorage::ReleaseIdlePrograms() const {
    EraseEntries([](const Entry& entry) { return entry.Idle(); });
}

// The built-in sources have no holder, so their programs are found by name and kept. Copy and
// MeshTexture give the same sources and thus share one program.
ShaderProgram& ShaderStorage::GetShaderProgram(BuiltinProgram program) const {
    return MakeShader(BuiltinSources(program));
}

}  // namespace Kelpin::Ogl
