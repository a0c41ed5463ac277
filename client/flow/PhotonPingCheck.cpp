/*
 * Looks up the region the relay client is connected to in the region list and keeps one pinger on
 * it. OnEnable tries the lookup at once and starts a coroutine that repeats it, a second apart,
 * until it succeeds; that coroutine then starts the pinger and its own ping coroutine. OnDisable
 * aborts the ping and stops the coroutines but keeps the pinger object, so a later enable reuses
 * it.
 */
#include "client/flow/PhotonPingCheck.h"

#include <algorithm>
#include <cctype>

#include "client/flow/ClientManager.h"

namespace client {

namespace {

// Ignores case, so "EU" matches "eu". The size check comes first because std::equal reads as many
// characters from b as a has.
bool SameCode(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

void PhotonPingCheck::OnEndPing(const std::string&) {
    if (!m_Pinger) return;
    m_Pinger->Aborted = true;
    m_Pinger->DisposePing();
}

void PhotonPingCheck::OnEnable() {
    m_isInit = false;
    InitData();
    m_UpdateCoroutine = StartCoroutine(UpdateCoroutine());
}

void PhotonPingCheck::OnDisable() {
    if (m_Pinger) {
        m_Pinger->Aborted = true;
        m_Pinger->DisposePing();
    }
    StopAllCoroutines();
    m_UpdateCoroutine = m_PingCheckCoroutine = 0;
}

void PhotonPingCheck::InitData() {
    ClientManager* manager = ClientManager::Instance();
    const std::vector<relay::Region>* regions = manager ? manager->Regions() : nullptr;
    if (!regions || regions->empty()) return;
    relay::RelayClient* client = ClientManager::Client();
    const std::string current = client ? client->CurrentRegion() : std::string();
    if (current.empty()) return;
    const auto it = std::find_if(regions->begin(), regions->end(),
                                 [&](const relay::Region& r) { return SameCode(r.Code, current); });
    if (it == regions->end()) return;
    if (m_Pinger) {
        m_Pinger->Aborted = true;
        m_Pinger->DisposePing();
        m_Pinger->SetRegion(*it);
    } else {
        m_Pinger = std::make_unique<CostumeRegionPinger>(*it);
    }
    m_isInit = true;
}

engine::Routine PhotonPingCheck::UpdateCoroutine() {
    while (!m_isInit) {
        relay::RelayClient* client = ClientManager::Client();
        if (client && !client->CurrentRegion().empty()) InitData();
        co_await engine::WaitForSecondsRealtime(1);
    }
    if (!m_Pinger) co_return;
    // Ending a ping or disabling the component leaves Aborted set, so a reused pinger needs it
    // cleared before Start.
    m_Pinger->Aborted = false;
    m_Pinger->Start();
    m_PingCheckCoroutine =
        StartCoroutine(m_Pinger->RegionPingCoroutine([this](const std::string& e) { OnEndPing(e); }));
}

}  // namespace client
