#pragma once
// How voice chat lowers the game's music and effects while a channel runs: one factor over the
// player's own volumes, 1 meaning untouched. The audio manager applies it to what it plays and never
// stores it; the player's stored volumes stay as they are.

namespace client {

class IVoiceChatVolumeDuck {
public:
    virtual ~IVoiceChatVolumeDuck() = default;
    virtual void SetVoiceChatDuck(float factor) = 0;
};

}  // namespace client
