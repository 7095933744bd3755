#include "materials/paint/Na3DPaintPicker.h"

#include <algorithm>
#include <array>

#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DOctreeInt.h"
#include "foundation/NaConstants.h"
#include "foundation/NaRayIntersect.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMesh.h"

namespace {

void corners(Na3DViewFigureBase* f, int triangle, Na3DPoint out[3]) {
    Na3DTriangle t;
    if (triangle < 0)
        t = static_cast<Na3DViewTriangle*>(f)->triangle();
    else
        static_cast<Na3DViewTPolyMesh*>(f)->getSolid()->getTriangle(t, triangle);
    out[0] = t.getPoint0();
    out[1] = t.getPoint1();
    out[2] = t.getPoint2();
}

const NaTriangleTexCoords* record(Na3DViewFigureBase* f, int triangle, int channel) {
    if (triangle < 0)
        return channel == 0 ? static_cast<Na3DViewTriangle*>(f)->ownMapping() : nullptr;
    return static_cast<Na3DViewTPolyMesh*>(f)->getTexCoords(triangle, channel);
}

}  // namespace

Na3DPaintPicker::Na3DPaintPicker() = default;
Na3DPaintPicker::~Na3DPaintPicker() = default;

void Na3DPaintPicker::build(const std::vector<Na3DViewFigureBase*>& figures) {
    m_elements.clear();
    for (Na3DViewFigureBase* f : figures) {
        if (f->getType() == kFigTriangle) {
            m_elements.push_back({f, -1});
        } else if (f->getType() == kFigTriangleMesh) {
            auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
            if (!mesh->getSolid()) continue;
            const bool whole = f->isSelected() || !f->hasPartSelection();
            for (int t = 0; t < mesh->getTriangleCount(); ++t)
                if (whole || f->isPartSelected(t)) m_elements.push_back({f, t});
        }
    }
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    std::vector<std::array<float, 6>> boxes;
    boxes.reserve(m_elements.size());
    for (const Element& e : m_elements) {
        Na3DPoint c[3];
        corners(e.figure, e.triangle, c);
        std::array<float, 6> b;
        for (int a = 0; a < 3; ++a) {
            const double v0 = a == 0 ? c[0].x : a == 1 ? c[0].y : c[0].z;
            const double v1 = a == 0 ? c[1].x : a == 1 ? c[1].y : c[1].z;
            const double v2 = a == 0 ? c[2].x : a == 1 ? c[2].y : c[2].z;
            const double hi = std::max({v0, v1, v2}), lo = std::min({v0, v1, v2});
            b[size_t(a)] = float(hi);
            b[size_t(a + 3)] = float(lo);
            max[a] = std::max(max[a], hi);
            min[a] = std::min(min[a], lo);
        }
        boxes.push_back(b);
    }
    if (m_elements.empty()) {
        m_space.reset();
        return;
    }
    m_space = std::make_unique<Na3DOctreeInt>(float(max[0]), float(max[1]), float(max[2]),
                                              float(min[0]), float(min[1]), float(min[2]));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& b = boxes[i];
        m_space->insert(b[0], b[1], b[2], b[3], b[4], b[5], static_cast<int>(i));
    }
}

bool Na3DPaintPicker::test(const Element& e, Hit& best, const Na3DPoint& start,
                           const Na3DPoint& direction, int channel) const {
    const NaTriangleTexCoords* r = record(e.figure, e.triangle, channel);
    if (!r || !r->texture) return false;
    Na3DPoint c[3];
    corners(e.figure, e.triangle, c);
    double t = 0, a = 0, b = 0;
    if (!intersectRayTriangle(t, a, b, start, direction, c[0], c[1], c[2])) return false;
    const double w = 1 - a - b;
    if (a < 0 || a > 1 || b < 0 || b > 1 || w < 0 || w > 1) return false;
    const double distance = t * direction.length();
    if (distance >= best.distance) return false;
    best.distance = distance;
    best.texture = r->texture;
    best.u = a * r->u[0] + b * r->u[1] + w * r->u[2];
    best.v = a * r->v[0] + b * r->v[1] + w * r->v[2];
    return true;
}

bool Na3DPaintPicker::pick(Hit& hit, const Na3DPoint& start, const Na3DPoint& end,
                           int channel) const {
    if (!m_space) return false;
    std::vector<int> candidates;
    if (!m_space->findNearSegment(candidates, float(start.x), float(start.y), float(start.z),
                                  float(end.x), float(end.y), float(end.z), 2))
        return false;
    Hit best;
    best.distance = NaHugeValue;
    bool found = false;
    const Na3DPoint direction = end - start;
    for (int i : candidates)
        if (i >= 0 && size_t(i) < m_elements.size() &&
            test(m_elements[size_t(i)], best, start, direction, channel))
            found = true;
    if (found) hit = best;
    return found;
}

bool Na3DPaintPicker::pickEveryElement(Hit& hit, const Na3DPoint& start, const Na3DPoint& end,
                                       int channel) const {
    Hit best;
    best.distance = NaHugeValue;
    bool found = false;
    const Na3DPoint direction = end - start;
    for (const Element& e : m_elements)
        if (test(e, best, start, direction, channel)) found = true;
    if (found) hit = best;
    return found;
}
