// Feeds arbitrary per-match texts to the per-match parser: the input is split at NUL bytes into the
// list of texts of a ready notice. The parse succeeds or fails with a reason; it never crashes, and a
// lookup afterwards answers from whatever was registered.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/content/CInGameData.h"

using Osvek::NetworkCommon::CInGameData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    }
    std::shared_ptr<CInGameData> parsed;
    const bool ok = CInGameData::CreateGameData(texts, parsed);
    if (!parsed) std::abort();
    if (ok != parsed->LastError().empty()) std::abort();
    (void)parsed->FindSkillLevelGroupData(1, 1);
    (void)parsed->FindIngameConfigData("PlayerStartHP");
    if (const auto* phases = parsed->FindRestrictionGroupData(); phases != nullptr && phases->empty())
        std::abort();
    return 0;
}
