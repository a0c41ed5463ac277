#pragma once
// Helpers that templates and effects attach: toggle and particle buttons, widgets giving other renderers
// a slot in the UI draw order, shader and render-queue fixes, animators that copy an animated value into
// a widget every frame, a scrolling texture, an animation starter, and a pin to a world position.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Material.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"

namespace client {

class UIObjectOnOffButton : public engine::Behaviour {
public:
    using Callback = std::function<void(UIObjectOnOffButton*, bool)>;
    int m_Value = 0;
    std::vector<engine::Ref<engine::GameObject>> objOn;
    std::vector<engine::Ref<engine::GameObject>> objOff;

    engine::GameObject* ObjSelf() const { return GetGameObject(); }
    int Value() const { return m_Value; }
    bool IsActivated() const { return m_isActivated; }
    void SetCallback(Callback callback) { m_Callback = std::move(callback); }
    virtual void SetToggle(bool is_activated);
    void OnClickFunction(engine::GameObject* go);
    void Awake() override;

private:
    Callback m_Callback;
    bool m_isActivated = false;
};

// Plays its particle systems `delayTime` after a click; it adds its handler beside the others.
class NGUIButtonParticle : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    float delayTime = 0;

    void Play(engine::GameObject* go);
    void PlayParticles();
    float PlayTime() const { return m_fPlayTime; }
    void Start() override;
    void Update() override;

private:
    float m_fPlayTime = 0;
};

// Carried by templates; it has no behaviour of its own.
class UIButtonReclickDefence : public engine::Behaviour {};

// A widget in the kit's depth order that draws nothing itself: the renderer on its object draws,
// and its material takes the render queue of the draw call the widget falls in.
// UIParticle is the same widget under the name particle effects use.
class UIImageAnimation : public ui::UIWidget {
public:
    std::shared_ptr<engine::Material> material() const override;
    void UpdateRenderQueue();
    void OnRenderCallback(engine::Material* material);
    int LastRenderQueue() const { return m_lastRenderQueue; }
    ui::UVRect uvRect() const { return m_rect; }
    engine::Vector4 border() const { return m_border; }
    void Awake() override;

private:
    engine::Ref<engine::Renderer> m_renderer;
    int m_lastRenderQueue = -1;
    ui::UVRect m_rect;
    engine::Vector4 m_border;
    std::shared_ptr<engine::Material> m_material;
};

class UIParticle : public UIImageAnimation {};

class RenderQueueChanger : public engine::Behaviour {
public:
    int renderQueue = 3000;

    void InitData();
    void ChangeRenderQueue();
    void ChangeRenderQueue(int queue);
    void InitRenderQueue();
    void Awake() override { InitData(); }

private:
    engine::Ref<engine::Renderer> m_Renderer;
    int m_OriRenderQueue = -1;
    bool m_Initialised = false;
};

// Gives every shared material under its object the build's shader of the same name, once.
class RefreshShader : public engine::Behaviour {
public:
    void Refresh();
    void Start() override { Refresh(); }

private:
    bool m_Init = false;
};

class RefreshParticleShader : public engine::Behaviour {
public:
    void Start() override;
};

enum class FlowNGUITextureType { XMove = 0, YMove = 1, XYMove = 2 };

// Scrolls its texture's UV rectangle by `m_Speed` UV units a second, wrapping within [0, 1].
class FlowNGUITexture : public engine::Behaviour {
public:
    float m_Speed = 1;
    FlowNGUITextureType m_MoveType = FlowNGUITextureType::XMove;
    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine Flow();
    ui::UVRect m_OriRect;
    ui::UVRect m_FlowRect;
    engine::Ref<ui::UITexture> m_Texture;
};

class NGUIColorAnimation : public engine::Behaviour {
public:
    engine::Color color = engine::Color::White();
    void Awake() override { m_widget = GetComponent<ui::UIWidget>(); }
    void Update() override {
        if (ui::UIWidget* w = m_widget.Get()) w->color = color;
    }

private:
    engine::Ref<ui::UIWidget> m_widget;
};

class NGUIFilledSpriteFillAmountAnimation : public engine::Behaviour {
public:
    float fillAmount = 1;
    void Awake() override;
    void Update() override {
        if (ui::UISprite* s = m_filledSprite.Get()) s->fillAmount(fillAmount);
    }
    ui::UISprite* FilledSprite() const { return m_filledSprite.Get(); }

private:
    engine::Ref<ui::UISprite> m_filledSprite;
};

class UITextureSubTexture : public engine::Behaviour {
public:
    std::string propertyName = "_Alpha";
    std::shared_ptr<const engine::Texture> subTexture;
    void Start() override;
};

// Plays its object's default clip from the start whenever it is enabled.
class GuaranteedAnimation : public engine::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    static engine::Routine CoPlayCallback(engine::Ref<engine::Animation> anim, std::string aniName,
                                          float speed);

private:
    engine::Ref<engine::Animation> m_ani;
    bool m_taken = false;
    engine::RoutineId m_enumerator = 0;
};

// Keeps its object at the world position and rotation it had when shown, while its parent moves.
class FixWorldPostion : public MonoBehaviourObject {
public:
    void InitPos();
    void SetPos(engine::Vector3 position, engine::Quaternion rotation);
    void SetActive(bool state) override;
    void Awake() override { InitPos(); }
    void LateUpdate() override;

private:
    engine::Vector3 m_Pos;
    engine::Quaternion m_Rot;
};

}  // namespace client
