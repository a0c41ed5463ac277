#pragma once
// The screens of a match (the HUD, the in-match settings and the leave confirmation): their templates
// built in code and registered under their panel names.

namespace client {

/// Registers every in-match template; call before the flow's bare templates are registered, so that
/// the real screens take the names the flow opens.
void RegisterInGameScreens();

}  // namespace client
