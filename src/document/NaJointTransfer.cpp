/*
 * Works out where the vertices of a figure go when the joint group holding it moves. setFigure or
 * setData first supplies the group, its record for the figure and the present positions;
 * transferPoints then moves a whole vertex list, while getTransfer gives the matrix for one index.
 * Both choose per vertex between the group's own delta matrix, a shift along a path curve, a
 * single joint's delta matrix and a weighted blend of bind matrices. Group and record are borrowed
 * pointers and must stay valid between these calls.
 */
#include "document/NaJointTransfer.h"

#include "document/Na3DViewFigureBase.h"
#include "document/NaBoneInfPoint.h"
#include "nurbs/Na3DNurbsCurve.h"

void NaJointTransfer::setFigure(Na3DViewFigureBase* m) {
    figure = m;
    Na3DViewFigureGroup* group = m->getGroup();
    Na3DViewFigureGroup::OneFigData* data = nullptr;
    if (group) group->findFigureData(m, data);
    std::vector<Na3DPoint> present;
    // Only blended points need the present positions.
    if (data && data->m_bonePoints) m->getVertices(present);
    // Without a group the record stays null too, and the transfers leave points where they are.
    setData(group, data, std::move(present));
}

void NaJointTransfer::setData(Na3DViewFigureGroup* group, Na3DViewFigureGroup::OneFigData* data,
                              std::vector<Na3DPoint> present) {
    m_group = group;
    figureData = data;
    points = std::move(present);
}

void NaJointTransfer::transferPoints(const std::vector<Na3DPoint>& present,
                                     std::vector<Na3DPoint>& moved) {
    moved.resize(present.size());
    const auto apply = [](const Na3DTMatrix& m, const Na3DPoint& p, Na3DPoint& out) {
        m.transformPoint(out, p);
    };
    if (!m_group) {
        moved = present;
        return;
    }
    const std::vector<NaBoneInfPoint*>* bones = figureData ? figureData->m_bonePoints : nullptr;
    const std::vector<Na3DNurbsCurve*>* paths = figureData ? figureData->m_movePaths : nullptr;
    // No per-vertex records: the whole figure follows the group rigidly. Past this test figureData
    // cannot be null.
    if (!bones && !paths) {
        for (size_t i = 0; i < present.size(); ++i) apply(m_group->m_deltaMatrix, present[i], moved[i]);
        return;
    }
    // The bind matrices by joint, found once for all points (a record names a handful).
    const auto& binds = figureData->m_bindMatrices;
    const auto bindOf = [&binds](const Na3DViewFigureGroup* joint) -> const double* {
        for (const auto& e : binds)
            if (e.first == joint) return e.second.m;
        return nullptr;
    };
    Na3DTMatrix m;
    for (size_t i = 0; i < present.size(); ++i) {
        // The record may be shorter than the vertex list; vertices beyond its end count as having
        // no bone.
        const NaBoneInfPoint* bone = bones && i < bones->size() ? (*bones)[i] : nullptr;
        const uint32_t n = bone ? bone->count() : 0;
        if (n > 1 && !(paths && i < paths->size() && (*paths)[i])) {
            // The blend of the bind matrices applied to the bind position.
            double b[12] = {};
            Na3DViewFigureGroup* const* joints = bone->joints();
            const double* weights = bone->weights();
            for (uint32_t k = 0; k < n; ++k) {
                const double* bm = bindOf(joints[k]);
                // A joint without a bind matrix adds nothing, and the other weights stay as they
                // are.
                if (!bm) continue;
                const double w = weights[k];
                for (int e = 0; e < 12; ++e) b[e] += w * bm[e];
            }
            const Na3DPoint& o = *bone;
            // Rows of four with the translation last. Weights 0.75 and 0.25 on pure x shifts of 4
            // and 8 give b[3] = 5, so a bind x of 1 lands at 6, wherever the vertex is at present.
            moved[i] = Na3DPoint(b[0] * o.x + b[1] * o.y + b[2] * o.z + b[3],
                                 b[4] * o.x + b[5] * o.y + b[6] * o.z + b[7],
                                 b[8] * o.x + b[9] * o.y + b[10] * o.z + b[11]);
        } else if (n == 1 && !(paths && i < paths->size() && (*paths)[i])) {
            apply(bone->joint(0)->m_deltaMatrix, present[i], moved[i]);
        } else {
            // Needed because getTransfer leaves its output untouched for a vertex with both a bone
            // and a path; identity keeps that vertex in place.
            setIdentityMatrix(m);
            getTransfer(m, static_cast<int>(i));
            apply(m, present[i], moved[i]);
        }
    }
}

void NaJointTransfer::getTransfer(Na3DTMatrix& out, int index) {
    if (!m_group) {
        setIdentityMatrix(out);
        return;
    }
    // A negative index becomes a huge value, fails the range tests and is treated as a vertex
    // without bone or path.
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
        // The group must still hold its old path parameter here; if it already equalled
        // pathParameter, the shift would be zero. When either point cannot be evaluated, the
        // group's delta matrix alone is used.
        if (!path->getPoint(now, pathParameter) || !path->getPoint(before, m_group->m_pathParameter)) {
            out = m_group->m_deltaMatrix;
            return;
        }
        const Na3DPoint d = now - before;
        Na3DTMatrix t;
        setTranslateMatrix(t, d.x, d.y, d.z);
        // The shift acts between the unpose and pose matrices; the factors do not commute, so
        // their order matters.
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
    // Falls back to the bind position when setData was given no present point for this index.
    const Na3DPoint& p = i < points.size() ? points[i] : o;
    // The blend becomes a plain shift valid for this vertex only: blended x 6 and present x 4 give
    // 2.
    setTranslateMatrix(out, x - p.x, y - p.y, z - p.z);
}
