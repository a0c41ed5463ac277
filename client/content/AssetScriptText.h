#pragma once
// The text forms of bundle script data and its object paths:
//
//   2D/3D/4D vector  "(1.5, 2)", "(0, 1, 0)", "(0, 0, 0, 1)"
//   colour           "RGBA(1.000, 0.500, 0.000, 1.000)"; without the word RGBA, "RGB(r, g, b)" with alpha 1
//   rectangle        "(x:0.00, y:0.00, width:1.00, height:1.00)"
//   object path      "0/2/1": a root index, then child indexes ("\" counts as "/")
//
// A form drops its opening (1 character; 5 for "RGBA(", 4 for "RGB(") and its last character, splits
// at "," and reads invariant decimal reals with blanks allowed around them. Text too short for its
// opening and closing, a wrong number of pieces or a piece that is no number reads as nothing
// (never a read past the end of the text).

#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
}

namespace VRAXAssets {

class AssetScriptText {
public:
    [[nodiscard]] static std::optional<engine::Vector2> GetVector2(std::string_view text);
    [[nodiscard]] static std::optional<engine::Vector3> GetVector3(std::string_view text);
    [[nodiscard]] static std::optional<engine::Vector4> GetVector4(std::string_view text);
    [[nodiscard]] static std::optional<engine::Color> GetColor(std::string_view text);
    [[nodiscard]] static std::optional<engine::Rect> GetRect(std::string_view text);
    // The object at `path` below `roots`; none for an empty path, an index out of range or a piece
    // that is no non-negative decimal number.
    [[nodiscard]] static engine::GameObject* GetTargetObjectByPath(
        const std::vector<engine::GameObject*>& roots, std::string_view path);
    // The reals of a form: `skip` opening characters and the closing one dropped, split at ",", and
    // for labelled pieces the part after ":". None unless exactly `count` numbers read.
    [[nodiscard]] static std::optional<std::vector<float>> ReadNumbers(std::string_view text,
                                                                       std::size_t skip, std::size_t count,
                                                                       bool labelled);
};

}  // namespace VRAXAssets
