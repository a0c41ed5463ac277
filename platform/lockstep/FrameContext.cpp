/*
 * Clamps a run's configuration and creates its frames, sealing the component layout before the
 * first one is made.
 */
#include "platform/lockstep/FrameContext.h"

#include <algorithm>

#include "platform/lockstep/Frame.h"

namespace lockstep {

FrameContext::FrameContext(FrameConfig config) : m_config(config) {
    m_config.PlayerCount = std::clamp(m_config.PlayerCount, 1, kMaxPlayers);
    m_config.UpdateRate = std::max(1, m_config.UpdateRate);
}

FrameContext::~FrameContext() = default;

void FrameContext::SealLayout() {
    if (m_components.IsSealed()) return;
    // The registry is still unsealed here, so capacities the hook sets are in place when Seal
    // fixes the layout.
    if (m_layoutHook) m_layoutHook(*this);
    m_components.Seal(m_config.EntityCapacity);
}

std::unique_ptr<Frame> FrameContext::CreateFrame() {
    SealLayout();
    if (m_factory) return m_factory(*this);
    return std::make_unique<Frame>(*this);
}

}  // namespace lockstep
