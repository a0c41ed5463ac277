#pragma once
// While a match runs, keeps one pinger pinging the relay region the client is connected to; the
// game-server session reads the rolling average and a summary text for the in-game screen.

#include <memory>
#include <string>

#include "client/flow/CostumeRegionPinger.h"
#include "client/foundation/MonoBehaviourObject.h"

namespace client {

class PhotonPingCheck : public MonoBehaviourObject {
public:
    [[nodiscard]] int32_t Ping() const { return m_Pinger ? m_Pinger->Ping() : -1; }
    [[nodiscard]] std::string PingResult() const { return m_Pinger ? m_Pinger->GetResults() : "-1"; }
    [[nodiscard]] int32_t PingMax() const { return m_Pinger ? m_Pinger->MaxPing : -1; }
    [[nodiscard]] int32_t PingMin() const { return m_Pinger ? m_Pinger->MinPing : -1; }
    [[nodiscard]] int32_t GetLastPing() const { return m_Pinger ? m_Pinger->GetLastPing() : -1; }
    void OnEndPing(const std::string& errorMsg);
    [[nodiscard]] CostumeRegionPinger* Pinger() const noexcept { return m_Pinger.get(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void InitData();
    engine::Routine UpdateCoroutine();

    std::unique_ptr<CostumeRegionPinger> m_Pinger;
    engine::RoutineId m_UpdateCoroutine = 0;
    engine::RoutineId m_PingCheckCoroutine = 0;
    bool m_isInit = false;
};

}  // namespace client
