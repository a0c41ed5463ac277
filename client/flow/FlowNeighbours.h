#pragma once
// All of the flow's outward interfaces (FlowServices.h) in one installable object: an owner installs
// its implementation with FlowNeighbours::Set when it starts; tests install a recording one.

#include "client/flow/FlowServices.h"

namespace client {

class FlowNeighbours : public IMatchAudio,
                       public ILobbyStage,
                       public IMatchCamera,
                       public IMatchViews,
                       public IRoundState,
                       public IVoiceChat,
                       public IPlatformServices,
                       public IDisplaySettings {
public:
    static FlowNeighbours& Get();
    /// Null puts the default back. The owner keeps its object alive while it is installed.
    static void Set(FlowNeighbours* neighbours);
};

}  // namespace client
