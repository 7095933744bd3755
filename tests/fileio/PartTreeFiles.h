#pragma once

// Files whose parts nest as a tree: part 0 holds `leaves` segments (DXF: LINEs), part k holds
// `fan` references to part k-1 (DXF: INSERTs of the block before), reference i moved by
// (1.5 i, -0.5 i, 0); the drawing places the last part once, at the origin. A fan-out of one
// makes a chain.
#include <QByteArray>
#include <string>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "exchange/DxfTestSupport.h"
#include "foundation/Na3DSegment.h"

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

// The same tree as the parts and the one figure of `doc`.
inline void build(CTalvixDoc& doc, int depth, int fan, int leaves = 1) {
    Na3DViewFigureBlock* below = nullptr;
    for (int k = 0; k <= depth; ++k) {
        std::vector<Na3DViewFigureBase*> figures;
        for (int i = 0; i < (k == 0 ? leaves : fan); ++i) {
            if (k == 0) {
                figures.push_back(new Na3DViewSegment(
                    Na3DSegment(Na3DPoint(0, i, 0), Na3DPoint(1, i, 2)), doc.m_materials.front()));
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
    auto* top = new Na3DViewBlockRef;
    top->setGeometry(new NaBlockRef(below));
    doc.m_figures.push_back(top);
}

// The box of the placed tree: the leaves' box moved by the smallest and the largest offset at
// every level.
inline void expectedBox(int depth, int fan, int leaves, double box[6]) {
    const double reach = depth * (fan - 1);
    box[0] = 1 + kStepX * reach, box[1] = leaves - 1, box[2] = 2;
    box[3] = 0, box[4] = kStepY * reach, box[5] = 0;
}

}  // namespace part_tree
