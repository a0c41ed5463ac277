#pragma once
// The fields the framework asks of every globals block, for the test worlds and benchmarks of the
// lockstep layer: a block of its own where a world keeps nothing else, and their serialization for
// blocks that keep more.

#include "platform/lockstep/Frame.h"

namespace lockstep::testing {

// Writes the framework fields of a globals block G in the order the test worlds keep them: map,
// connection states, delta time, the input slots, the random session and the system bits.
template <class G>
void SerializeFrameworkFields(G& g, FrameSerializer& s) {
    s.Stream().Serialize(g.Map);
    g.PlayerLastConnectionState.Serialize(s.Stream());
    s.Stream().Serialize(g.DeltaTime);
    for (auto& i : g.input)
        s.Stream().Serialize(i);
    g.RngSession.Serialize(s.Stream());
    g.Systems.Serialize(s.Stream());
}

// The globals of a world with nothing of its own in them.
struct FrameworkGlobals {
    AssetRef Map;
    BitSet48 PlayerLastConnectionState;
    FP DeltaTime;
    uint64_t input[kMaxPlayers];
    RNGSession RngSession;
    BitSet1024 Systems;

    static void Serialize(void* p, FrameSerializer& s) {
        SerializeFrameworkFields(*static_cast<FrameworkGlobals*>(p), s);
    }
};

}  // namespace lockstep::testing
