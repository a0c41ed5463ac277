/*
 * Flattens the system tree depth first into one list, whose positions become the systems' runtime
 * indices.
 */
#include "platform/lockstep/SystemBase.h"

#include "platform/lockstep/Log.h"

namespace lockstep {

SystemPipeline::SystemPipeline(std::vector<std::unique_ptr<SystemBase>> roots) : m_roots(std::move(roots)) {
    for (auto& r : m_roots)
        Number(r.get(), nullptr);
}

void SystemPipeline::Number(SystemBase* s, SystemBase* parent) {
    if (static_cast<int>(m_all.size()) >= kMaxSystems) {
        Log::Error("System '{0}' left out: the pipeline holds at most {1} systems", s->Name(), kMaxSystems);
        return;
    }
    s->m_parent = parent;
    // Read before the push, so the first root gets 0 and a parent's index is below its children's.
    s->m_runtimeIndex = static_cast<int>(m_all.size());
    m_all.push_back(s);
    for (auto& c : s->m_children)
        Number(c.get(), s);
}

}  // namespace lockstep
