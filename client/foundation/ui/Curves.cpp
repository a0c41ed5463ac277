/*
 * Evaluates Bezier curves and Catmull-Rom segments from their control points. The quadratic
 * classes keep the last point in the object, so evaluating them changes state, while the cubic
 * curve and the spline only return it. The rate is not clamped, so values outside 0 to 1
 * extrapolate.
 */
#include "client/foundation/ui/Curves.h"

namespace client {
namespace {

template <class V>
V Quadratic(V start, V ctrl, V end, float t) {
    const float u = 1 - t;
    // The three weights add up to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so 0, 10, 0 gives 5.
    return start * (u * u) + ctrl * (2 * u * t) + end * (t * t);
}

// For plain floats this non-template overload is preferred to the template above.
float Quadratic(float start, float ctrl, float end, float t) {
    const float u = 1 - t;
    return u * u * start + 2 * u * t * ctrl + t * t * end;
}

}  // namespace

void Bezierfloat::Set(float start, float ctrl, float end) {
    m_Start = start;
    m_Ctrl = ctrl;
    m_End = end;
}

float Bezierfloat::GetResult(float fRate) {
    m_Result = Quadratic(m_Start, m_Ctrl, m_End, fRate);
    return m_Result;
}

void Bezier2::Set(engine::Vector2 start, engine::Vector2 ctrl, engine::Vector2 end) {
    m_vStart = start;
    m_vCtrl = ctrl;
    m_vEnd = end;
}

engine::Vector2 Bezier2::GetVec2(float fRate) {
    m_vResult = Quadratic(m_vStart, m_vCtrl, m_vEnd, fRate);
    return m_vResult;
}

void Bezier3::Set(engine::Vector3 vStart, engine::Vector3 vEnd) {
    // With the curve flag off, GetVec3 does not read the zero control point.
    Set(false, vStart, engine::Vector3::Zero(), vEnd);
}

void Bezier3::Set(bool isCurve, engine::Vector3 vStart, engine::Vector3 vCtrl, engine::Vector3 vEnd) {
    m_IsCurve = isCurve;
    m_vStart = vStart;
    m_vCtrl = vCtrl;
    m_vEnd = vEnd;
}

engine::Vector3 Bezier3::GetVec3(float fRate) {
    if (!m_IsCurve) return BezierCurve(fRate);
    m_vResult = Quadratic(m_vStart, m_vCtrl, m_vEnd, fRate);
    return m_vResult;
}

engine::Vector3 Bezier3::BezierCurve(float t) {
    m_vResult = m_vStart * (1 - t) + m_vEnd * t;
    return m_vResult;
}

void Bezier4::Set(engine::Vector3 vStart, engine::Vector3 vCtrl1, engine::Vector3 vCtrl2,
                  engine::Vector3 vEnd) {
    m_vStart = vStart;
    m_vCtrl1 = vCtrl1;
    m_vCtrl2 = vCtrl2;
    m_vEnd = vEnd;
}

engine::Vector3 Bezier4::GetVec3(float fRate) const {
    // At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
    const float t = fRate, u = 1 - t;
    return m_vStart * (u * u * u) + m_vCtrl1 * (3 * u * u * t) + m_vCtrl2 * (3 * u * t * t) +
           m_vEnd * (t * t * t);
}

engine::Vector3 CatmullRomSpline::PointOnCurve(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                               engine::Vector3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    // At t = 1 the p0, p1 and p3 terms cancel and 2 * p2 is left, which the final half turns into
    // p2. The outer points only shape the slopes: (p2 - p0) / 2 at p1 and (p3 - p1) / 2 at p2, so
    // neighbouring segments join smoothly.
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

}  // namespace client
