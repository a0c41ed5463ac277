#pragma once
// The lobby's menu popups (outfits, skills, mail, rankings, settings, the currency fly effect and the
// developer panel): their templates built in code and registered under their panel names.

namespace client {

/// Registers every lobby menu template; call before the flow's bare templates are registered, so
/// that the real screens take the names the flow opens.
void RegisterLobbyMenuScreens();

}  // namespace client
