/*
 * Sets up a material for a blend mode by looking the mode up in a table and writing its tag,
 * keywords and properties.
 */
#include "client/foundation/ui/MaterialUtility.h"

#include <array>

namespace client {
namespace {

// One row per mode, found by the enum's number, so the table must keep the enum's order.
struct ModeRow {
    const char* renderType;
    const char* keyword;  // the one switched on, or null
    int srcBlend, dstBlend, zWrite;
    float surface;
};

// Opaque, Cutout, Fade, Transparent.
constexpr std::array<ModeRow, 4> kModes{{
    {"", nullptr, 1, 0, 1, 0},
    {"TransparentCutout", "_ALPHATEST_ON", 1, 0, 1, 0},
    {"Transparent", "_ALPHABLEND_ON", 5, 10, 0, 0},
    {"Transparent", "_ALPHAPREMULTIPLY_ON", 1, 10, 1, 1},
}};

constexpr std::array<const char*, 3> kKeywords{"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"};

void SetProperties(engine::Material& m, int src, int dst, int zWrite, float surface) {
    if (m.HasProperty("_SrcBlend")) m.SetInt("_SrcBlend", src);
    if (m.HasProperty("_DstBlend")) m.SetInt("_DstBlend", dst);
    if (m.HasProperty("_ZWrite")) m.SetInt("_ZWrite", zWrite);
    if (m.HasProperty("_Surface")) m.SetFloat("_Surface", surface);
}

}  // namespace

void MaterialUtility::SetupMaterialWithBlendMode(engine::Material* material, BlendMode blendMode,
                                                 int renderQueue) {
    if (!material) return;
    material->renderQueue = renderQueue;
    // A negative mode turns into a huge index here, so the one check below catches both ends.
    const auto index = static_cast<std::size_t>(blendMode);
    if (index >= kModes.size()) {
        SetProperties(*material, 0, 0, 0, 0);
        return;
    }
    const ModeRow& row = kModes[index];
    material->SetOverrideTag("RenderType", row.renderType);
    // Goes through all three keywords, so that the one of the previous mode is switched off.
    for (const char* keyword : kKeywords) {
        // Compares the text, since equal literals need not share an address.
        if (row.keyword && std::string_view(keyword) == row.keyword)
            material->EnableKeyword(keyword);
        else
            material->DisableKeyword(keyword);
    }
    SetProperties(*material, row.srcBlend, row.dstBlend, row.zWrite, row.surface);
}

}  // namespace client
