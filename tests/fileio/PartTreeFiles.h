#pragma once

// Files whose parts nest as a tree: part 0 holds `leaves` segments (DXF: LINEs; a document's
// tree may have other leaves), part k holds `fan` references to part k-1 (DXF: INSERTs of the
// block before), reference i moved by (1.5 i, -0.5 i, 0); the drawing places the last part once,
// at the origin. A fan-out of one makes a chain.
#include <QByteArray>
#include <functional>
#include <string>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "exchange/DxfTestSupport.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

namespace part_tree {

constexpr double kStepX = 1.5, kStepY = -0.5;

inline QByteArray dxf(int depth, int fan, int leaves = 1) {
    DxfText d;
    d.section("BLOCKS");
    for (int k = 0; k <= depth; ++k) {
        d.entity("BLOCK").pair(8, "0").pair(2, "T" + std::to_string(k)).point(10, 0, 0, 0);
        for (int i = 0; i < (k == 0 ? leaves : fan); ++i) {
            if (k == 0)
                d.entity("LINE").pair(8, "0").point(10, 0, i, 0).point(11, 1, i, 2);
            else
                d.entity("INSERT")
                    .pair(8, "0")
                    .pair(2, "T" + std::to_string(k - 1))
                    .point(10, kStepX * i, kStepY * i, 0);
        }
        d.entity("ENDBLK").pair(8, "0");
    }
    d.endSection().section("ENTITIES");
    d.entity("INSERT").pair(8, "0").pair(2, "T" + std::to_string(depth)).point(10, 0, 0, 0);
    d.endSection().end();
    return d.bytes();
}

// Figure i of part 0, made for `doc`.
using Leaf = std::function<Na3DViewFigureBase*(CTalvixDoc& doc, int i)>;

inline Na3DViewFigureBase* segmentLeaf(CTalvixDoc& doc, int i) {
    return new Na3DViewSegment(Na3DSegment(Na3DPoint(0, i, 0), Na3DPoint(1, i, 2)),
                               doc.m_materials.front());
}

// A triangle figure: one unit of drawing work, whatever the weights of the other kinds.
inline Na3DViewFigureBase* triangleLeaf(CTalvixDoc& doc, int i) {
    Na3DTriangle t;
    t.setPoint0(Na3DPoint(0, i, 0));
    t.setPoint1(Na3DPoint(1, i, 0));
    t.setPoint2(Na3DPoint(0, i + 1, 2));
    return new Na3DViewTriangle(t, doc.m_materials.front());
}

// A mesh of 2 x `squares` triangles, a strip of squares along x at height i.
inline Leaf meshLeaf(int squares) {
    return [squares](CTalvixDoc& doc, int i) -> Na3DViewFigureBase* {
        std::vector<Na3DPoint> points;
        std::vector<int> a, b, c;
        for (int k = 0; k <= squares; ++k) {
            points.emplace_back(k, i, 0);
            points.emplace_back(k, i + 1, 0);
        }
        for (int k = 0; k < squares; ++k) {
            a.insert(a.end(), {2 * k, 2 * k + 1});
            b.insert(b.end(), {2 * k + 2, 2 * k + 2});
            c.insert(c.end(), {2 * k + 1, 2 * k + 3});
        }
        auto* solid = new NaTPolyMesh;
        std::vector<bool> accepted;
        solid->setIndexedTriangles(accepted, points, a, b, c);
        auto* mesh = new Na3DViewTPolyMesh;
        mesh->setMaterial(doc.m_materials.front());
        mesh->setGeometry(solid);
        return mesh;
    };
}

// Parts 0 to `depth` of the tree appended to `doc`'s parts; the last.
inline Na3DViewFigureBlock* addParts(CTalvixDoc& doc, int depth, int fan, int leaves = 1,
                                     const Leaf& leaf = segmentLeaf) {
    Na3DViewFigureBlock* below = nullptr;
    for (int k = 0; k <= depth; ++k) {
        std::vector<Na3DViewFigureBase*> figures;
        for (int i = 0; i < (k == 0 ? leaves : fan); ++i) {
            if (k == 0) {
                figures.push_back(leaf(doc, i));
                continue;
            }
            auto* r = new Na3DViewBlockRef;
            r->setGeometry(new NaBlockRef(below));
            r->blockRef()->setTransformParams(kStepX * i, kStepY * i, 0, 0, 0, 0, 1, 1, 1);
            figures.push_back(r);
        }
        auto* part = new Na3DViewFigureBlock;
        part->m_name = L"T" + std::to_wstring(k);
        part->setFigures(figures, false);
        doc.m_parts.push_back(part);
        below = part;
    }
    return below;
}

// A reference to the part at the origin, appended to `doc`'s figures.
inline Na3DViewBlockRef* place(CTalvixDoc& doc, Na3DViewFigureBlock* part) {
    auto* r = new Na3DViewBlockRef;
    r->setGeometry(new NaBlockRef(part));
    doc.m_figures.push_back(r);
    return r;
}

// The same tree as the parts and the one figure of `doc`.
inline void build(CTalvixDoc& doc, int depth, int fan, int leaves = 1,
                  const Leaf& leaf = segmentLeaf) {
    place(doc, addParts(doc, depth, fan, leaves, leaf));
}

// The box of the placed tree: the leaves' box moved by the smallest and the largest offset at
// every level.
inline void expectedBox(int depth, int fan, int leaves, double box[6]) {
    const double reach = depth * (fan - 1);
    box[0] = 1 + kStepX * reach, box[1] = leaves - 1, box[2] = 2;
    box[3] = 0, box[4] = kStepY * reach, box[5] = 0;
}

}  // namespace part_tree
