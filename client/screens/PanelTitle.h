#pragma once
// The title loading panel of the scene "Main": the title sequence reports each finished step, shown
// as a bar and the text "<translation>( done/steps )"; once every step is done, the start button.

#include "client/flow/FlowScreens.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"

namespace client {

class PanelTitle : public IPanelTitle {
public:
    static constexpr const char* kLoadingTerm = "TitleLoadingText";
    static constexpr const char* kStartTerm = "Title_Start";

    engine::Ref<engine::GameObject> m_btnCacheDelete;
    engine::Ref<engine::GameObject> m_btnStart;
    engine::Ref<ui::UILabel> m_labelLoading;
    engine::Ref<ui::UIProgressBar> m_pbLoading;
    int m_currentStateData = 0;

    void Init(int maxStateData) { m_maxStateData = maxStateData; }
    void UpdateData(int currentStataData) override;

    void Awake() override;
    void OnIn(bool isFirstCall) override;

    /// Builds the template "UI/Prefabs/PanelTitle" on `root`.
    static void BuildTemplate(engine::GameObject& root);

private:
    void RefreshProgress();
    void OnClickFunction(engine::GameObject* go);
};

}  // namespace client
