#pragma once
// The four levels at which the popup panel manager shows panels; each adds 100000 to the depth.

namespace client {

enum class UIPopupLevel { Bottom = 0, Middle = 1, Top = 2, Sky = 3 };

}  // namespace client
