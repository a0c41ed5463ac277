#pragma once
// Curve objects: quadratic Bezier curves of floats, 2D and 3D points (the 3D one can be a straight
// line), a cubic Bezier curve and the uniform Catmull-Rom segment. t runs from 0 to 1.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace client {

class Bezierfloat {
public:
    float m_Start = 0, m_Ctrl = 0, m_End = 0, m_Result = 0;
    void Set(float start, float ctrl, float end);
    float GetResult(float fRate);
};

class Bezier2 {
public:
    engine::Vector2 m_vStart, m_vCtrl, m_vEnd, m_vResult;
    void Set(engine::Vector2 start, engine::Vector2 ctrl, engine::Vector2 end);
    engine::Vector2 GetVec2(float fRate);
};

class Bezier3 {
public:
    engine::Vector3 m_vStart, m_vCtrl, m_vEnd;
    bool m_IsCurve = true;
    engine::Vector3 m_vResult;
    // A straight line: the control point is zero.
    void Set(engine::Vector3 vStart, engine::Vector3 vEnd);
    void Set(bool isCurve, engine::Vector3 vStart, engine::Vector3 vCtrl, engine::Vector3 vEnd);
    engine::Vector3 GetVec3(float fRate);
    // Always the straight-line point, kept in m_vResult.
    engine::Vector3 BezierCurve(float t);
};

class Bezier4 {
public:
    engine::Vector3 m_vStart, m_vCtrl1, m_vCtrl2, m_vEnd;
    void Set(engine::Vector3 vStart, engine::Vector3 vCtrl1, engine::Vector3 vCtrl2, engine::Vector3 vEnd);
    engine::Vector3 GetVec3(float fRate) const;
};

class CatmullRomSpline {
public:
    // The segment from p1 (t = 0) to p2 (t = 1).
    static engine::Vector3 PointOnCurve(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                        engine::Vector3 p3, float t);
};

class CurveGizmo : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> endPoint;
    engine::Ref<engine::GameObject> startPoint;
    Bezier3 bezier3;
};

}  // namespace client
