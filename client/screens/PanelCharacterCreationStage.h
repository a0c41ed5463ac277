#pragma once
// What character creation asks of the lobby stage and its target model: the model of PID 0 with a
// set of parts at the stage's player position, the stage's customise look, loading parts, the
// model's turn and its removal. The match presentation installs the stage it owns; until then the
// default keeps a bare model object that records what it was given, so the screen runs on its own.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace client {

// The lobby's target model as the creation screen drives it.
class ICreationModel {
public:
    virtual ~ICreationModel() = default;
    /// Loads the outfit parts in choice order.
    virtual void LoadShape(const std::vector<std::int32_t>& parts) = 0;
    /// Places the model on the stage's player anchor, visible, not as a lobby start.
    virtual void SetLobbyPlayerInfo() = 0;
    [[nodiscard]] virtual engine::Quaternion LocalRotation() const = 0;
    virtual void SetLocalRotation(engine::Quaternion rotation) = 0;
};

class ICreationStage {
public:
    virtual ~ICreationStage() = default;
    /// The target model for `pid` with `parts` (none: without parts) at the stage's player position.
    virtual void SetTargetPlayerLobby(std::int64_t pid,
                                      const std::optional<std::vector<std::int32_t>>& parts) = 0;
    /// The stage in its customise look.
    virtual void OpenCustomizeUIPopup() = 0;
    /// The target model, made with `parts` when missing; null when there is none.
    virtual ICreationModel* GetLobbyTargetPlayerModel(
        std::int64_t pid, const std::optional<std::vector<std::int32_t>>& parts) = 0;
    /// Turns the target model by a drag's x delta.
    virtual void SetRotationLobbyTargetPlayer(float deltaX) = 0;
    virtual void ClearLobbyTargetPlayer() = 0;
};

// The default stage: one bare object "LobbyTargetPlayer" whose rotation is the model's turn.
class BareCreationStage final : public ICreationStage, private ICreationModel {
public:
    // Degrees turned per pixel of drag.
    static constexpr float kDegreesPerPixel = 0.5f;

    void SetTargetPlayerLobby(std::int64_t pid,
                              const std::optional<std::vector<std::int32_t>>& parts) override;
    void OpenCustomizeUIPopup() override { ++customizeLooks; }
    ICreationModel* GetLobbyTargetPlayerModel(std::int64_t pid,
                                              const std::optional<std::vector<std::int32_t>>& parts) override;
    void SetRotationLobbyTargetPlayer(float deltaX) override;
    void ClearLobbyTargetPlayer() override;

    [[nodiscard]] engine::GameObject* Model() const { return m_model.Get(); }
    std::vector<std::vector<std::int32_t>> loadedShapes;
    int customizeLooks = 0;
    int placements = 0;

private:
    void LoadShape(const std::vector<std::int32_t>& parts) override { loadedShapes.push_back(parts); }
    void SetLobbyPlayerInfo() override;
    [[nodiscard]] engine::Quaternion LocalRotation() const override;
    void SetLocalRotation(engine::Quaternion rotation) override;

    engine::Ref<engine::GameObject> m_model;
};

class CreationStage {
public:
    [[nodiscard]] static ICreationStage& Get();
    /// Null puts the default back; the owner keeps its stage alive while installed.
    static void Set(ICreationStage* stage);
};

}  // namespace client
