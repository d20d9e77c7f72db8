#pragma once
// The reader of shader-format descriptions and the writer of the GLSL they become.
//
// Proc::ISF::ISFParser reads the JSON description (its INPUTS and PASSES) into an element map: one
// named value for every input, pass target and built-in uniform. Ogl::ISF::ISFParser makes the
// elements, rewrites the format's macros and words into GLSL that the GL toolkit compiles, declares
// a uniform for every element and sets their values on a program.
//
// A parser serves one description and is used by one thread at a time.

#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kelpin::Ogl {
class ShaderProgram;
}  // namespace Kelpin::Ogl

namespace Kelpin::Proc::ISF {

using Json = nlohmann::json;
using ElementMap = std::unordered_map<std::string, std::any>;
using NamedElement = std::pair<std::string, std::any>;

/// What a table of operations over element values is made of: the type a value must hold, and
/// the operation on that value.
template <class T, class... Args>
std::pair<std::type_index, std::function<void(const std::string&, const std::any&, Args...)>> AnyToType(
    void (*operation)(const std::string&, const T&, Args...)) {
    return {std::type_index(typeid(T)), [operation](const std::string& name, const std::any& value, Args... args) {
                operation(name, std::any_cast<const T&>(value), std::forward<Args>(args)...);
            }};
}

template <class Element, class PassElement, class ImageElement>
class ISFParser {
public:
    using PassList = std::vector<std::pair<std::string, PassElement>>;
    using ImageList = std::vector<std::pair<std::string, ImageElement>>;

    ISFParser(std::string config, std::string vertex, std::string fragment)
        : configText(std::move(config)), vertexText(std::move(vertex)), fragmentText(std::move(fragment)) {}
    virtual ~ISFParser() = default;
    ISFParser(const ISFParser&) = delete;
    ISFParser& operator=(const ISFParser&) = delete;

    /// Reads the description and generates both texts. Throws the JSON library's errors and the
    /// reader's own; what was read before a failure stays in the map.
    void AddParamsFromISF();

    /// The longest WIDTH or HEIGHT expression of a pass taken, in bytes: far more than any size
    /// needs, and short enough for the driver to compile however it is nested.
    static constexpr std::size_t kMaxSizeExpression = 1000;

    static PassList GetPasses(const ElementMap& map) { return Collect<PassElement>(map); }
    static ImageList GetImages(const ElementMap& map) { return Collect<ImageElement>(map); }

    /// Every input, pass target and built-in by name. The engine assigns its current values before
    /// each pass.
    ElementMap elements;

protected:
    /// Reads an element, given its place in its section.
    using Reader = std::function<NamedElement(const Json&, std::size_t)>;

    virtual NamedElement MakeBoolElement(const std::string& name, bool value) = 0;
    virtual NamedElement MakeIntElement(const std::string& name, const Json& element) = 0;
    virtual NamedElement MakeFloatElement(const std::string& name, const Json& element) = 0;
    virtual NamedElement MakeVec2Element(const std::string& name, const Json& element) = 0;
    virtual NamedElement MakeVec4Element(const std::string& name, const Json& element) = 0;
    virtual NamedElement MakeImageElement(const std::string& name) = 0;
    virtual NamedElement MakePassElement(const std::string& name, const PassElement& pass) = 0;
    virtual void SubstitutePassSizeVariables(PassElement& pass) = 0;
    virtual void ParseDocument(const Json& root) = 0;

    /// Walks one section: an array in order, an object's values in key order, another value as
    /// one element. The first element of a name wins.
    void ParseSection(const Json& root, const std::string& section, const Reader& reader);
    NamedElement ParseInputElement(const Json& element, std::size_t position);
    /// Refuses a WIDTH or HEIGHT longer than kMaxSizeExpression bytes.
    NamedElement ParsePassElement(const Json& element, std::size_t position);

    using Substitution = std::function<void(const std::string&, const std::any&, std::string&)>;
    /// Replaces the variables of the named passes' size expressions: first the width and height
    /// names, then the inputs whose value types `table` knows, longest name first, so that no name
    /// is taken for the start of a longer one.
    void SubstitutePassValues(const std::unordered_map<std::type_index, Substitution>& table);

    std::string configText;
    std::string vertexText;
    std::string fragmentText;
    int32_t passCounter = 0;
    uint32_t imageCounter = 0;

private:
    template <class T>
    static std::vector<std::pair<std::string, T>> Collect(const ElementMap& map) {
        std::vector<std::pair<std::string, T>> found;
        for (const auto& [name, value] : map) {
            if (const T* element = std::any_cast<T>(&value)) {
                found.emplace_back(name, *element);
            }
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.second.index != b.second.index ? a.second.index < b.second.index : a.first < b.first;
        });
        return found;
    }
};

}  // namespace Kelpin::Proc::ISF

namespace Kelpin::Ogl::ISF {

using Proc::ISF::ElementMap;
using Proc::ISF::Json;
using Proc::ISF::NamedElement;

struct Element {};

/// An image input; index is its place among the description's image inputs.
struct ImageElement {
    uint32_t index = 0;
};

/// A render pass. Passes are persistent unless the description says otherwise.
struct PassElement {
    int32_t index = -1;
    std::string width;
    std::string height;
    bool persistent = true;
    /// Where the pass is in the description, and its expressions as written there.
    std::string place;
    std::string widthSource;
    std::string heightSource;
};

/// The integer reading of a JSON value: booleans 0 or 1, numbers truncated toward zero and held
/// within the 32-bit range. Anything else throws the JSON library's type error.
int32_t ReadInt(const Json& value);
/// The float reading, held within the float range.
float ReadFloat(const Json& value);

class ISFParser final : public Proc::ISF::ISFParser<Element, PassElement, ImageElement> {
public:
    ISFParser(const std::string& config, const std::string& vertexSource, const std::string& fragmentSource);

    /// Declares the built-in uniforms that the generated texts use and generates them again.
    void AddUsedBuiltins();

    std::string GetFragmentText() const { return fragmentText; }
    std::string GetVertexText() const { return vertexText; }

    /// Sets every plain element of the map as a uniform of the program in use.
    void ApplyUniforms(ShaderProgram& program) const { ApplyUniforms(elements, program); }
    static void ApplyUniforms(const ElementMap& elements, ShaderProgram& program);

    static std::string GenerateFragmentText(const std::string& fragmentSource, const ElementMap& elements,
                                            const PassList& passes);
    static std::string GenerateVertexText(const std::string& vertexSource, const ElementMap& elements);

    static void ReplaceImageMacros(std::string& text);
    static void ReplaceMacroCall(const std::string& macro, const std::string& replacement, const std::string& closing,
                                 std::string& text);
    static void ReplaceFragCoords(std::string& text);
    static void DeclareUniforms(const ElementMap& elements, std::string& text);
    static void DeclarePassSamplers(const PassList& passes, std::string& text);
    static void AddVertShaderInit(std::string& text);
    static void AddVertexAttribute(std::string& text);

    /// "RENDERSIZE.x" and "RENDERSIZE.y", as size expressions spell the output's size.
    static const std::string& RenderSizeX();
    static const std::string& RenderSizeY();

private:
    NamedElement MakeBoolElement(const std::string& name, bool value) override;
    NamedElement MakeIntElement(const std::string& name, const Json& element) override;
    NamedElement MakeFloatElement(const std::string& name, const Json& element) override;
    NamedElement MakeVec2Element(const std::string& name, const Json& element) override;
    NamedElement MakeVec4Element(const std::string& name, const Json& element) override;
    NamedElement MakeImageElement(const std::string& name) override;
    NamedElement MakePassElement(const std::string& name, const PassElement& pass) override;
    void SubstitutePassSizeVariables(PassElement& pass) override;
    void ParseDocument(const Json& root) override;

    void GenerateTexts();

    std::string vertexSource_;
    std::string fragmentSource_;
};

}  // namespace Kelpin::Ogl::ISF
