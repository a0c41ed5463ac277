/*
 * A set of independent components that write to a renderer, material, widget or transform on their
 * own object or below it. Most look up their target once, in Awake, Start or the first enable, and
 * then do nothing when it is absent. Values that must keep up are written again later: render
 * queues from the draw callback, the scrolling texture from a routine, the pinned pose in
 * LateUpdate. The shader fixers share one helper that looks a shader up again by name.
 */
#include "client/foundation/ui/DecorationWidgets.h"

#include "client/foundation/ExtensionFunction.h"
#include "client/foundation/GameObjectUtility.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIEventListener.h"

namespace client {
namespace {

// The build's shader of the material's shader name, when there is one.
void RefindShader(engine::Material* material) {
    // A material whose shader name finds nothing keeps the shader it has.
    if (!material || !material->shader()) return;
    if (auto found = engine::Shader::Find(material->shader()->Name())) material->shader(std::move(found));
}

}  // namespace

// ---- UIObjectOnOffButton.

void UIObjectOnOffButton::Awake() {
    if (ui::UIEventListener* l = ui::UIEventListener::Get(GetGameObject()))
        l->onClick.Set([this](engine::GameObject* go) { OnClickFunction(go); });
    // The button starts off, whatever active flags its objects were saved with. The call is
    // virtual, so a subclass's SetToggle runs here too, and m_Callback is not told.
    SetToggle(false);
}

void UIObjectOnOffButton::SetToggle(bool is_activated) {
    m_isActivated = is_activated;
    for (const auto& go : objOn)
        GameObjectUtility::SafeSetActive(go.Get(), is_activated);
    for (const auto& go : objOff)
        GameObjectUtility::SafeSetActive(go.Get(), !is_activated);
}

void UIObjectOnOffButton::OnClickFunction(engine::GameObject* /*go*/) {
    // The state changes first, so the callback sees the new value both as its argument and through
    // IsActivated(). Only a click reports; a direct SetToggle stays silent.
    SetToggle(!m_isActivated);
    if (m_Callback) m_Callback(this, m_isActivated);
}

// ---- NGUIButtonParticle.

void NGUIButtonParticle::Start() {
    if (ui::UIEventListener* l = ui::UIEventListener::Get(GetGameObject()))
        l->onClick.Add([this](engine::GameObject* go) { Play(go); });
}

void NGUIButtonParticle::Play(engine::GameObject* /*go*/) {
    // Only one start time is kept, so a click during the wait restarts it: with a delay of 0.5,
    // clicks at 10.0 and 10.3 give a single play at 10.8.
    m_fPlayTime = engine::Time::ElapsedTime() + delayTime;
}

void NGUIButtonParticle::PlayParticles() {
    for (const auto& p : particles)
        if (engine::ParticleSystem* system = p.Get()) system->Play();
}

void NGUIButtonParticle::Update() {
    // Zero means nothing is pending; resetting to it below makes each wait end in one play.
    if (m_fPlayTime > 0 && engine::Time::ElapsedTime() >= m_fPlayTime) {
        PlayParticles();
        m_fPlayTime = 0;
    }
}

// ---- UIImageAnimation.

void UIImageAnimation::Awake() {
    m_renderer = GetComponent<engine::Renderer>();
    if (engine::Renderer* r = m_renderer.Get()) RefindShader(r->sharedMaterial().get());
    onRender = [this](engine::Material* m) { OnRenderCallback(m); };
}

std::shared_ptr<engine::Material> UIImageAnimation::material() const {
    engine::Renderer* r = m_renderer.Get();
    return r ? r->material() : nullptr;
}

void UIImageAnimation::OnRenderCallback(engine::Material* /*material*/) {
    if (!drawCallRenderQueue) return;
    // The material is compared as well as the queue, because a newly swapped-in material has not
    // had the queue written to it even when the number is unchanged.
    if (*drawCallRenderQueue != m_lastRenderQueue || material() != m_material) UpdateRenderQueue();
}

void UIImageAnimation::UpdateRenderQueue() {
    // Without a draw call the last known queue is written again.
    m_lastRenderQueue = drawCallRenderQueue.value_or(m_lastRenderQueue);
    const std::shared_ptr<engine::Material> current = material();
    if (current) current->renderQueue = m_lastRenderQueue;
    m_material = current;
}

// ---- RenderQueueChanger.

void RenderQueueChanger::InitData() {
    // A flag of its own: a queue of 0 or less, taken as "not set up yet", would set up again forever.
    if (m_Initialised) return;
    // This must be set before ChangeRenderQueue runs, since that method calls InitData back while
    // the flag is false and the two would recurse without end.
    m_Initialised = true;
    m_OriRenderQueue = renderQueue;
    m_Renderer = GetComponent<engine::Renderer>();
    ChangeRenderQueue();
}

void RenderQueueChanger::ChangeRenderQueue() {
    if (!m_Initialised) InitData();
    if (engine::Renderer* r = m_Renderer.Get())
        if (const auto m = r->material()) m->renderQueue = renderQueue;
}

void RenderQueueChanger::ChangeRenderQueue(int queue) {
    // An equal queue returns without touching the material. To write the same queue again, after a
    // material swap for example, call the overload without arguments.
    if (queue == renderQueue) return;
    renderQueue = queue;
    ChangeRenderQueue();
}

void RenderQueueChanger::InitRenderQueue() {
    ChangeRenderQueue(m_OriRenderQueue);
}

// ---- Shader fixers.

void RefreshShader::Refresh() {
    // Runs once, whether called directly or by Start, so renderers added under the object later
    // are not covered.
    if (m_Init) return;
    m_Init = true;
    for (engine::Renderer* r : GetGameObject()->GetComponentsInChildren<engine::Renderer>(true))
        for (const auto& m : r->sharedMaterials())
            RefindShader(m.get());
}

void RefreshParticleShader::Start() {
    if (auto* r = GetComponent<engine::ParticleSystemRenderer>()) RefindShader(r->material().get());
}

// ---- Animated values.

void FlowNGUITexture::Awake() {
    m_Texture = GetComponent<ui::UITexture>();
    if (const ui::UITexture* t = m_Texture.Get()) m_OriRect = t->uvRect;
}

void FlowNGUITexture::OnEnable() {
    // A loop left from an earlier enable would advance the rectangle as well and double the speed.
    StopAllCoroutines();
    if (m_Texture) StartCoroutine(Flow());
}

engine::Routine FlowNGUITexture::Flow() {
    m_FlowRect = m_OriRect;
    // Passing an end jumps to the other end and drops the excess: 0.99 + 0.02 gives 0, not 0.01,
    // and with a negative speed 0.01 - 0.02 gives 1.
    const auto wrap = [](float v) { return v > 1 ? 0.0f : v < 0 ? 1.0f : v; };
    // The texture is fetched anew each frame, so the routine ends by itself once the widget is
    // gone.
    while (ui::UITexture* t = m_Texture.Get()) {
        const float step = engine::Time::SmoothDeltaTime() * m_Speed;
        if (m_MoveType != FlowNGUITextureType::YMove) m_FlowRect.x = wrap(m_FlowRect.x + step);
        if (m_MoveType != FlowNGUITextureType::XMove) m_FlowRect.y = wrap(m_FlowRect.y + step);
        t->uvRect = m_FlowRect;
        co_await engine::NextFrame();
    }
}

void NGUIFilledSpriteFillAmountAnimation::Awake() {
    ui::UISprite* sprite = GetComponent<ui::UISprite>();
    // Children are searched only when the object has no sprite of its own. A sprite found but not
    // of the Filled type is not kept, and Update then does nothing.
    if (!sprite) sprite = GetGameObject()->GetComponentInChildren<ui::UISprite>(true);
    if (sprite && sprite->type == ui::UISprite::Type::Filled) m_filledSprite = sprite;
}

void UITextureSubTexture::Start() {
    if (propertyName.empty() || !subTexture) return;
    if (ui::UITexture* t = GetComponent<ui::UITexture>()) t->SetTextureProperty(propertyName, subTexture);
}

// ---- GuaranteedAnimation.

void GuaranteedAnimation::OnEnable() {
    // The flag records that the lookup was made, so an object without an animation is not searched
    // again on each enable.
    if (!m_taken) {
        m_ani = GetComponent<engine::Animation>();
        m_taken = true;
    }
    engine::Animation* anim = m_ani.Get();
    if (!anim || !anim->clip || !anim->playAutomatically) return;
    if (engine::AnimationState* state = anim->GetState(anim->clip->name)) state->SetNormalizedTime(0);
    m_enumerator = StartCoroutine(CoPlayCallback(m_ani, anim->clip->name, 1));
}

void GuaranteedAnimation::OnDisable() {
    if (m_enumerator != 0) StopCoroutine(m_enumerator);
    m_enumerator = 0;
}

engine::Routine GuaranteedAnimation::CoPlayCallback(engine::Ref<engine::Animation> anim, std::string aniName,
                                                    float speed) {
    if (!anim) co_return;
    if (anim->IsPlaying()) anim->Stop();
    // This check must stay ahead of GetState, whose result is used below without a null test.
    if (!ExtensionFunction::HasClip(anim.Get(), aniName)) co_return;
    engine::AnimationState* state = anim->GetState(aniName);
    state->speed = speed;
    anim->Play(aniName);
    // The component can be destroyed while the routine waits, so the reference is tested before
    // each use and once more after the loop.
    while (anim && anim->IsPlaying())
        co_await engine::NextFrame();
    if (!anim) co_return;
    if (engine::AnimationState* s = anim->GetState(aniName)) {
        // Leaves the clip at its last frame and undoes the caller's speed, so that a later play
        // starts from normal speed.
        s->SetNormalizedTime(1);
        s->speed = 1;
    }
}

// ---- FixWorldPostion.

void FixWorldPostion::InitPos() {
    m_Pos = _position();
    m_Rot = _rotation();
}

void FixWorldPostion::SetPos(engine::Vector3 position, engine::Quaternion rotation) {
    m_Pos = position;
    m_Rot = rotation;
}

void FixWorldPostion::SetActive(bool state) {
    // The base call comes first, so the pose recorded is the one held after activation. It
    // replaces an earlier SetPos; to pin elsewhere, call SetPos after SetActive(true).
    MonoBehaviourObject::SetActive(state);
    if (state) InitPos();
}

void FixWorldPostion::LateUpdate() {
    // Written every frame after the ordinary updates, which cancels what a moving parent did to
    // the object in them.
    _position(m_Pos);
    _rotation(m_Rot);
}

}  // namespace client
