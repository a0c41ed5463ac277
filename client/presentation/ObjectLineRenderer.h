#pragma once
// A polyline made of copies of one line segment, each joining a point to the one before it, with
// an optional marker copied onto every point.

#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace client {

class ObjectLineRenderer : public MonoBehaviourObject {
public:
    static constexpr const char* kTilingProperty = "_Tiling";

    engine::Ref<engine::LineRenderer> m_LineRender;
    engine::Ref<engine::GameObject> m_objBox;
    std::vector<engine::Ref<engine::LineRenderer>> m_listLineRender;

    // `boundsCenter` is the centre of the bounds that the markers are placed relative to.
    void InitData(bool isBox, bool isOnceMove, engine::Transform* parent,
                  const std::vector<engine::Vector3>* listPos, engine::Vector3 boundsCenter);
    // Without `isOnceMove` the path is closed: the first piece joins the first point to the last.
    void CreateLine(bool isBox, bool isOnceMove, const std::vector<engine::Vector3>& listPos,
                    engine::Vector3 boundsCenter);
};

}  // namespace client
