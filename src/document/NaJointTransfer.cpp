#include "document/NaJointTransfer.h"

#include "document/Na3DViewFigureBase.h"
#include "document/NaBoneInfPoint.h"
#include "nurbs/Na3DNurbsCurve.h"

void NaJointTransfer::setFigure(Na3DViewFigureBase* m) {
    figure = m;
    m_group = m->getGroup();
    figureData = nullptr;
    if (m_group) m_group->findFigureData(m, figureData);
    points.clear();
    // Only blended points need the present positions.
    if (figureData && figureData->m_bonePoints) m->getVertices(points);
}

void NaJointTransfer::getTransfer(Na3DTMatrix& out, int index) {
    if (!m_group) {
        setIdentityMatrix(out);
        return;
    }
    const size_t i = static_cast<size_t>(index);
    const NaBoneInfPoint* bone = nullptr;
    const Na3DNurbsCurve* path = nullptr;
    if (figureData) {
        if (figureData->m_bonePoints && i < figureData->m_bonePoints->size())
            bone = (*figureData->m_bonePoints)[i];
        if (figureData->m_movePaths && i < figureData->m_movePaths->size())
            path = (*figureData->m_movePaths)[i];
    }
    if (!bone) {
        if (!path) {
            out = m_group->m_deltaMatrix;
            return;
        }
        Na3DPoint now, before;
        if (!path->getPoint(now, pathParameter) || !path->getPoint(before, m_group->m_pathParameter)) {
            out = m_group->m_deltaMatrix;
            return;
        }
        const Na3DPoint d = now - before;
        Na3DTMatrix t;
        setTranslateMatrix(t, d.x, d.y, d.z);
        out = m_group->m_deltaMatrix * m_group->m_poseMatrix * t * m_group->m_unposeMatrix;
        return;
    }
    if (path) return;
    const uint32_t n = bone->count();
    if (n == 1) {
        out = bone->joint(0)->m_deltaMatrix;
        return;
    }
    // Blend of the bind matrices, applied to the bind position.
    double b[12] = {};
    for (uint32_t k = 0; k < n; ++k) {
        const Na3DViewFigureGroup::BindMatrix* m = figureData->findBindMatrix(bone->joint(k));
        if (!m) continue;
        const double w = bone->weight(k);
        for (int e = 0; e < 12; ++e) b[e] += w * m->m[e];
    }
    const Na3DPoint& o = *bone;
    const double x = b[0] * o.x + b[1] * o.y + b[2] * o.z + b[3];
    const double y = b[4] * o.x + b[5] * o.y + b[6] * o.z + b[7];
    const double z = b[8] * o.x + b[9] * o.y + b[10] * o.z + b[11];
    const Na3DPoint& p = i < points.size() ? points[i] : o;
    setTranslateMatrix(out, x - p.x, y - p.y, z - p.z);
}
