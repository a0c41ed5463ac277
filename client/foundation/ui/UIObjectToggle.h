#pragma once
// Tabs: a toggle switches between object sets for its selected, unselected and locked looks, and its
// controller keeps exactly one toggle selected and announces which.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UILabel.h"

namespace client {

class UIObjectToggle : public MonoBehaviourObject {
public:
    using Callback = std::function<void(UIObjectToggle*, bool)>;

    int m_ToggleIndex = 0;
    std::vector<engine::Ref<engine::GameObject>> m_listOnObjects;
    std::vector<engine::Ref<engine::GameObject>> m_listOffObjects;
    std::vector<engine::Ref<engine::GameObject>> m_listLockObjects;

    virtual void OnAwake() {}
    virtual void SetToggleSelectIgnore(bool isIgnore) { m_isToggleSelectIgnore = isIgnore; }
    virtual void SetLockToggle(bool isLock);
    virtual void SetData(const std::vector<std::any>& /*arg*/) {}
    virtual void OnToggle(bool isToggle);

    int ToggleIndex() const { return m_ToggleIndex; }
    bool IsToggle() const { return m_isToggle; }
    bool IsLock() const { return m_isLock; }
    void SetCallBack(Callback callback) { m_Callback = std::move(callback); }
    void OnClickFunction(engine::GameObject* go);

    void Awake() override;

private:
    bool m_isLock = false;
    bool m_isToggle = false;
    bool m_isToggleSelectIgnore = false;
    Callback m_Callback;
};

// A toggle with a marker of new things and their count.
class UINewObjectToggle : public UIObjectToggle {
public:
    engine::Ref<engine::GameObject> m_objNew;
    engine::Ref<ui::UILabel> m_labelNewCount;
    // The first element is the count (a whole number); an empty argument changes nothing.
    void SetData(const std::vector<std::any>& arg) override;
};

// A toggle with labels that show its name.
class UIObjectToggleLabel : public UIObjectToggle {
public:
    std::vector<engine::Ref<ui::UILabel>> labelName;
    // The name the labels show; the object's own name stays as it is.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    void SetName(const std::string& name);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    std::string GetName() const;
    void SetToggleIndex(int index) {
        m_ToggleIndex = index;
    }
};

class UIObjectToggleController : public engine::Behaviour {
public:
    using Callback = std::function<void(UIObjectToggle*)>;

    std::vector<engine::Ref<UIObjectToggle>> m_listToggles;

    void Awake() override;
    void OnToggleCallback(UIObjectToggle* toggle, bool isSeneMsg);
    void OnToggleCallback(int toggleID, bool isSeneMsg);
    // A negative id selects the first listed toggle.
    void ResetToggle(int toggleID, bool isSeneMsg);
    void AddToggle(UIObjectToggle* toggle);
    UIObjectToggle* GetToggle(int index) const;
    engine::Vector3 GetPosToggle(int index) const;
    void SetVisibleToggle(bool isVisible, int index);
    void SetSelectIgnore(int index, bool isIgnore);
    void SetSelectIgnore(bool isIgnore);
    void SetLockToggle(int index, bool isLock);
    void SetDataIndex(int index, const std::vector<std::any>& arg);
    void SetData(const std::vector<std::any>& arg);
    const std::vector<engine::Ref<UIObjectToggle>>& ListToggles() const { return m_listToggles; }
    void SetCallback(Callback callback) { m_Callback = std::move(callback); }

private:
    UIObjectToggle* FindById(int index) const;
    Callback m_Callback;
};

}  // namespace client
