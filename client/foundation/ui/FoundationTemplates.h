#pragma once
// The templates of the framework's own panels, built in code and registered under their resource
// paths: the input-blocking overlay "UI/UserTouchDefence" and the notices under "UI/Prefabs"
// ("PanelPopupCommon", "PanelPopupCommonFadeOut", "PanelPopupCommonCheck", "PanelPopupUpdate",
// "PanelPopupNoti"). Every popup has a full-screen backing that takes the touches beneath it.

namespace client {

class FoundationTemplates {
public:
    // Registers every template in the current world's resources (again replaces them).
    static void Register();
};

}  // namespace client
