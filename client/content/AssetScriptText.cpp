/*
 * Turns the text forms of vectors, colours and rectangles into engine values and walks index paths
 * to objects. The value readers share ReadNumbers, which strips the wrapper, splits at commas and
 * passes each piece to ReadReal; they differ in how much opening they drop, how many numbers they
 * demand and whether pieces carry labels. One bad piece makes the whole value empty, so a caller
 * gets no half-filled result. The path walk is separate and works on the live object tree.
 */
#include "client/content/AssetScriptText.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace VRAXAssets {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<float> ReadReal(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The number must use up the whole piece, so "1.5f" is refused. The finite check is needed
    // because from_chars also reads "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return static_cast<float>(value);
}

}  // namespace

std::optional<std::vector<float>> AssetScriptText::ReadNumbers(std::string_view text, std::size_t skip,
                                                               std::size_t count, bool labelled) {
    // Without this check the unsigned length on the next line would wrap round. With skip 5 the
    // text needs at least 6 characters.
    if (text.size() < skip + 1) return std::nullopt;
    std::string_view inner = text.substr(skip, text.size() - skip - 1);
    std::vector<float> numbers;
    while (true) {
        const std::size_t comma = inner.find(',');
        // For the last piece comma is npos, and substr then takes everything that is left.
        std::string_view piece = inner.substr(0, comma);
        if (labelled) {
            // The label itself is not compared: "x:0.50" and "y:0.50" both give 0.5, so order
            // alone decides which field a number fills.
            const std::size_t colon = piece.find(':');
            if (colon == std::string_view::npos) return std::nullopt;
            piece = piece.substr(colon + 1);
        }
        const auto number = ReadReal(piece);
        // Stops at the first surplus number: with count 2, "(1, 2, 3)" fails at the 3. Too few
        // numbers are caught after the loop.
        if (!number || numbers.size() == count) return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    if (numbers.size() != count) return std::nullopt;
    return numbers;
}

std::optional<engine::Vector2> AssetScriptText::GetVector2(std::string_view text) {
    const auto n = ReadNumbers(text, 1, 2, false);
    if (!n) return std::nullopt;
    return engine::Vector2((*n)[0], (*n)[1]);
}

std::optional<engine::Vector3> AssetScriptText::GetVector3(std::string_view text) {
    const auto n = ReadNumbers(text, 1, 3, false);
    if (!n) return std::nullopt;
    return engine::Vector3((*n)[0], (*n)[1], (*n)[2]);
}

std::optional<engine::Vector4> AssetScriptText::GetVector4(std::string_view text) {
    const auto n = ReadNumbers(text, 1, 4, false);
    if (!n) return std::nullopt;
    return engine::Vector4((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::optional<engine::Color> AssetScriptText::GetColor(std::string_view text) {
    // The word may stand anywhere in the text, but the numbers are still read from the sixth
    // character on.
    if (text.find("RGBA") != std::string_view::npos) {
        const auto n = ReadNumbers(text, 5, 4, false);
        if (!n) return std::nullopt;
        return engine::Color((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
    }
    const auto n = ReadNumbers(text, 4, 3, false);
    if (!n) return std::nullopt;
    return engine::Color((*n)[0], (*n)[1], (*n)[2], 1.0f);
}

std::optional<engine::Rect> AssetScriptText::GetRect(std::string_view text) {
    const auto n = ReadNumbers(text, 1, 4, true);
    if (!n) return std::nullopt;
    engine::Rect rect;
    rect.x = (*n)[0];
    rect.y = (*n)[1];
    rect.width = (*n)[2];
    rect.height = (*n)[3];
    return rect;
}

// Follows one index per piece: "0/2/1" takes roots[0], then its child 2, then that object's child
// 1. The indexes are positions, so reordering roots or children changes what a path reaches.
engine::GameObject* AssetScriptText::GetTargetObjectByPath(const std::vector<engine::GameObject*>& roots,
                                                           std::string_view path) {
    if (path.empty()) return nullptr;
    // A private copy, because the view cannot be written to. The pieces below are views into it,
    // so it must outlive the loop.
    std::string normal(path);
    for (char& c : normal)
        if (c == '\\') c = '/';
    engine::GameObject* reached = nullptr;
    std::string_view rest = normal;
    bool first = true;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view piece = rest.substr(0, slash);
        int index = -1;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), index);
        // An empty piece ends the walk with null, so "0//1", "/0" and "0/" reach nothing.
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || index < 0)
            return nullptr;
        if (first) {
            // A null entry in roots is refused here, since the next piece would call through it.
            if (static_cast<std::size_t>(index) >= roots.size() || !roots[static_cast<std::size_t>(index)])
                return nullptr;
            reached = roots[static_cast<std::size_t>(index)];
            first = false;
        } else {
            engine::Transform* transform = reached->GetTransform();
            if (index >= transform->ChildCount()) return nullptr;
            reached = transform->GetChild(index)->GetGameObject();
        }
        if (slash == std::string_view::npos) return reached;
        rest.remove_prefix(slash + 1);
    }
}

}  // namespace VRAXAssets
