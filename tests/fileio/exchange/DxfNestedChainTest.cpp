// Blocks nested in a long chain (block k inserts block k-1, placed the same way at every level):
// the drawing opens as one reference whose box holds the placed line, exactly where the
// placements keep boxes axis-aligned and enclosing it, without growing level by level, where
// they turn it.
#include <gtest/gtest.h>

#include <cmath>

#include "document/Na3DViewFigureBlock.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "foundation/Na3DTMatrix.h"

namespace {

// How every INSERT of the chain places the block below: moved, then optionally scaled along the
// axes (41, 42, 43) and turned about Z by degrees (50).
struct ChainPlacement {
    const char* name;
    double scale[3];
    double degrees;
    bool exact;
};

QByteArray nestedChainDxf(int depth, const ChainPlacement& placement) {
    DxfText d;
    d.section("BLOCKS");
    for (int k = 0; k < depth; ++k) {
        d.entity("BLOCK").pair(8, "0").pair(2, "B" + std::to_string(k)).pair(70, "0").point(10, 0,
                                                                                           0, 0);
        if (k == 0) {
            d.entity("LINE").pair(8, "0").point(10, 0, 0, 0).point(11, 1, 2, 0);
        } else {
            d.entity("INSERT")
                .pair(8, "0")
                .pair(2, "B" + std::to_string(k - 1))
                .point(10, 0.5, 0.25, 0.1);
            d.pair(41, placement.scale[0])
                .pair(42, placement.scale[1])
                .pair(43, placement.scale[2]);
            d.pair(50, placement.degrees);
        }
        d.entity("ENDBLK").pair(8, "0");
    }
    d.endSection();
    d.section("ENTITIES");
    d.entity("INSERT").pair(8, "0").pair(2, "B" + std::to_string(depth - 1)).point(10, 0, 0, 0);
    d.endSection().end();
    return d.bytes();
}

// The box of the line through every placement of the chain, from the top down.
void nestedChainExactBox(const Na3DViewBlockRef& top, double box[6]) {
    Na3DTMatrix m = top.blockRef()->getMatrix();
    Na3DViewFigureBlock* part = top.getBlock();
    while (part->m_figures.front()->getType() == kFigPartReference) {
        auto* inner = static_cast<Na3DViewBlockRef*>(part->m_figures.front());
        m = m * inner->blockRef()->getMatrix();
        part = inner->getBlock();
    }
    part->m_figures.front()->getBoundingBoxUnder(box[0], box[1], box[2], box[3], box[4], box[5],
                                                 m);
}

}  // namespace

TEST(DxfNestedChain, TheReferenceBoxHoldsThePlacedLineAtAnyDepth) {
    const ChainPlacement placements[] = {
        {"moved", {1, 1, 1}, 0, true},
        {"scaled", {1.01, 0.98, 1.02}, 0, true},
        {"quarter turned", {1, 1, 1}, 90, true},
        {"turned", {1, 1, 1}, 7, false},
        {"turned and scaled", {1.003, 0.997, 1}, 33, false},
    };
    for (const ChainPlacement& placement : placements) {
        for (int depth : {20, 200}) {
            CTalvixDoc doc;
            NaDxfReadResult r = readDxfBytes(nestedChainDxf(depth, placement), doc);
            ASSERT_EQ(r.items.parts().size(), static_cast<size_t>(depth)) << placement.name;
            ASSERT_EQ(r.figures.size(), 1u) << placement.name;
            auto* top = static_cast<Na3DViewBlockRef*>(r.figures[0]);
            double got[6], exact[6];
            top->getBoundingBox(got[0], got[1], got[2], got[3], got[4], got[5]);
            nestedChainExactBox(*top, exact);
            for (int k = 0; k < 3; ++k) {
                ASSERT_TRUE(std::isfinite(got[k]) && std::isfinite(got[3 + k]))
                    << placement.name << " " << depth;
                if (placement.exact) {
                    EXPECT_NEAR(got[k], exact[k], 1e-9) << placement.name << " " << depth;
                    EXPECT_NEAR(got[3 + k], exact[3 + k], 1e-9) << placement.name << " " << depth;
                } else {
                    EXPECT_GE(got[k], exact[k] - 1e-9) << placement.name << " " << depth;
                    EXPECT_LE(got[3 + k], exact[3 + k] + 1e-9) << placement.name << " " << depth;
                    // Enclosing, not unbounded: the chain's steps are short, and a level's turn
                    // does not widen the box of the level below.
                    EXPECT_LT(got[k] - got[3 + k], 400) << placement.name << " " << depth;
                }
            }
        }
    }
}
